// SPDX-License-Identifier: MIT
#pragma once
// Text from JNI's GetStringUTFChars is "modified UTF-8": U+0000 is C0 80 and characters beyond
// U+FFFF are two three-byte surrogate halves. Jansson only reads standard UTF-8, so incoming
// text is converted first.

#include <string>
#include <string_view>

namespace bridge {

// Standard UTF-8 for modified UTF-8: C0 80 becomes a NUL byte and each surrogate pair becomes
// one four-byte sequence. Everything else, lone surrogates included, is copied unchanged (the
// parser then rejects what is not UTF-8).
std::string fromModifiedUtf8(std::string_view text);

} // namespace bridge

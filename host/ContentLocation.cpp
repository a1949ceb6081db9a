// SPDX-License-Identifier: MIT
#include "ContentLocation.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

// Derives the installed folder from the running program's real path, then settles on the first of
// the two candidates that is a directory at the moment of the call.
std::string defaultContentDir() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    // lexically_normal folds any ".." steps as text, without asking the disk, so the result reads
    // as a plain path.
    const fs::path installed =
        ec ? fs::path() : (program.parent_path() / PT_CONTENT_FROM_PROGRAM).lexically_normal();
    if (!installed.empty() && fs::is_directory(installed, ec))
        return installed.string();
    if (fs::is_directory(PT_SOURCE_CONTENT_DIR, ec))
        return PT_SOURCE_CONTENT_DIR;
    return installed.empty() ? PT_SOURCE_CONTENT_DIR : installed.string();
}

} // namespace host

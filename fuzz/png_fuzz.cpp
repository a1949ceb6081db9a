// SPDX-License-Identifier: MIT
// Fuzzes the picture decoder, decodePng, with the bytes as a PNG file, decoded under the
// default budget and under a small one. Besides the sanitizers it checks that
//   - a refusal says why, and a picture comes with no message;
//   - a picture fits its budget, and its pixel data matches its size;
//   - the budget only refuses: what decodes under the small one decodes alike under the large;
//   - the header read agrees: a picture that decodes has the size readPngSize gives, and what
//     readPngSize refuses never decodes.
// Mutations nearly always break a chunk's CRC, which stops libpng at once; so a copy of the
// input with every CRC made right goes through the same checks too.

#include "engine/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kSmallSide = 64;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "png_fuzz: %s (%s)\n", what, detail.c_str());
    std::abort();
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The input with the CRC of every whole chunk after the signature recomputed.
std::vector<std::uint8_t> withRightCrcs(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> fixed(bytes.begin(), bytes.end());
    std::size_t at = 8;
    while (fixed.size() >= at + 12) {
        const std::size_t length = std::size_t{fixed[at]} << 24 | std::size_t{fixed[at + 1]} << 16 |
                                   std::size_t{fixed[at + 2]} << 8 | fixed[at + 3];
        if (length > fixed.size() - at - 12)
            break;
        const std::uint32_t crc = crc32(fixed.data() + at + 4, 4 + length);
        std::uint8_t* out = fixed.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return fixed;
}

std::optional<engine::Image> decode(std::span<const std::uint8_t> bytes, int maxSide) {
    std::string error;
    std::optional<engine::Image> image = engine::decodePng(bytes, &error, maxSide);
    if (!image) {
        if (error.empty())
            fail("a refusal without a message", std::to_string(bytes.size()) + " bytes");
        return image;
    }
    const std::string size = std::to_string(image->width) + " x " + std::to_string(image->height);
    if (!error.empty())
        fail("a picture with a message", error);
    if (image->width <= 0 || image->height <= 0 || image->width > maxSide ||
        image->height > maxSide)
        fail("a picture outside its budget", size + ", budget " + std::to_string(maxSide));
    if (image->rgba.size() != std::size_t(image->width) * std::size_t(image->height) * 4)
        fail("pixel data that does not match the size", size);
    return image;
}

void agreeWithTheHeader(std::span<const std::uint8_t> bytes, int maxSide,
                        const std::optional<engine::Image>& image) {
    std::string error;
    const std::optional<engine::PictureSize> size = engine::readPngSize(bytes, &error, maxSide);
    if (!size && error.empty())
        fail("a header refused without a message", std::to_string(bytes.size()) + " bytes");
    if (image && !size)
        fail("a picture whose header is refused", error);
    if (image && (size->width != image->width || size->height != image->height))
        fail("a header that gives another size",
             std::to_string(size->width) + " x " + std::to_string(size->height));
}

void check(std::span<const std::uint8_t> bytes) {
    const std::optional<engine::Image> small = decode(bytes, kSmallSide);
    const std::optional<engine::Image> large = decode(bytes, engine::kMaxPictureSide);
    agreeWithTheHeader(bytes, kSmallSide, small);
    agreeWithTheHeader(bytes, engine::kMaxPictureSide, large);
    if (small && (!large || large->width != small->width || large->height != small->height ||
                  large->rgba != small->rgba))
        fail("a picture the larger budget decodes otherwise",
             std::to_string(bytes.size()) + " bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(bytes);
    const std::vector<std::uint8_t> fixed = withRightCrcs(bytes);
    if (!std::equal(fixed.begin(), fixed.end(), bytes.begin()))
        check(fixed);
    return 0;
}

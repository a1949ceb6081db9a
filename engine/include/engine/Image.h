// SPDX-License-Identifier: MIT
#pragma once
// Decoded pictures. PNG only; the header is checked against a size budget before any pixel
// is decoded, so a hostile file cannot make us allocate gigabytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, rows top to bottom
};

inline constexpr int kMaxPictureSide = 4096;

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size of a PNG picture from its signature and header alone, checked as decodePng checks
// them; no pixel is read, so damage further in the file shows only when it is decoded.
std::optional<PictureSize> readPngSizeFile(const std::string& path, std::string* error = nullptr,
                                           int maxSide = kMaxPictureSide);
std::optional<PictureSize> readPngSize(std::span<const std::uint8_t> bytes,
                                       std::string* error = nullptr, int maxSide = kMaxPictureSide);

// readPngSizeFile's answers by path, each file's header read once: for pictures that stay as
// they are while the program runs, as a content pack's do. A refusal is kept with its reason.
// A file replaced on disk is read again once it has been forgotten.
class PngSizeCache {
public:
    std::optional<PictureSize> sizeOf(const std::string& path, std::string* error = nullptr);
    void forget(const std::string& path) { headers_.erase(path); }
    std::size_t size() const { return headers_.size(); }

private:
    struct Header {
        std::optional<PictureSize> size;
        std::string error; // why it was refused
    };
    std::unordered_map<std::string, Header> headers_;
};

// Decodes a PNG file into RGBA. On failure returns nothing and, if `error` is given, says why
// ("not a PNG file", "4097 x 12 is larger than 4096 points a side", ...).
std::optional<Image> decodePngFile(const std::string& path, std::string* error = nullptr,
                                   int maxSide = kMaxPictureSide);
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                               int maxSide = kMaxPictureSide);
// `image` reduced to `width` x `height` (neither larger than the image's), each pixel the
// average of the area it covers, weighted by alpha so that transparent pixels lend no colour.
Image reducedImage(const Image& image, int width, int height);
// Writes an RGBA image as PNG through a temporary file renamed into place.
bool writePngFile(const std::string& path, const Image& image, std::string* error = nullptr);

} // namespace engine

// SPDX-License-Identifier: MIT
#include "engine/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// The png_image simplified API keeps libpng's setjmp/longjmp inside libpng, so no C++ object
// here is ever jumped over.

namespace engine {

namespace {

// Pictures are small game art; anything bigger is a mistake or an attack.
constexpr off_t kMaxPngFileBytes = off_t{64} << 20;
// The signature, then IHDR: length, name, 13 bytes of fields and the CRC.
constexpr std::size_t kPngHeaderBytes = 8 + 8 + 13 + 4;

// Returns false in every case so that callers can report and return in one statement. A null error
// drops the message.
bool fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

// Reads errno, so it has to be called before anything else can change it.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Releases libpng's state on every exit path; harmless once libpng has freed it itself.
struct PngImageGuard {
    png_image& image;
    ~PngImageGuard() { png_image_free(&image); }
};

// libpng's simplified reader stops after the last row, so a file cut after its pixel data
// would pass unnoticed; walk the chunk lengths to make sure IEND is really there.
bool endsWithIend(std::span<const std::uint8_t> bytes) {
    // Starts after the 8-byte signature. The caller must have checked that at least 8 bytes are
    // there, as decodePng does with isPng, or the unsigned subtraction below would wrap around.
    // The 12 bytes are a chunk's length, name and CRC.
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        // Compared by subtraction so that a huge length cannot overflow or carry the position past
        // the end.
        if (length > bytes.size() - at - 12)
            return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            return true;
        // An IHDR at 8 with 13 bytes of data puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return false;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    // Widened before shifting: a byte of 128 or more shifted by 24 would not fit a signed int.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool isPng(std::span<const std::uint8_t> bytes) {
    // The size is tested first because png_sig_cmp reads all 8 bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

// The size limit, after the header has been read and before any pixel memory is taken.
bool fitsSide(png_uint_32 width, png_uint_32 height, int maxSide, std::string* error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0)
        return fail(error, size + " is an empty picture");
    // A limit of zero or less refuses every picture. Passing the limit also means that both sides
    // fit an int, which the callers' casts rely on.
    const png_uint_32 side = maxSide > 0 ? static_cast<png_uint_32>(maxSide) : 0;
    if (width > side || height > side)
        return fail(error, size + " is larger than " + std::to_string(maxSide) + " points a side");
    return true;
}

// The bit depths PNG allows for each colour type.
bool validDepth(std::uint8_t colorType, std::uint8_t depth) {
    switch (colorType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, or the loop could spin without progress.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the whole file, or only its first `limit` bytes.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error,
              std::size_t limit = SIZE_MAX) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemError("cannot open", path));
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        fail(error, systemError("cannot read", path));
    } else if (!S_ISREG(info.st_mode)) {
        // The size from fstat decides how much to read, and it means that only for regular files.
        ok = fail(error, "cannot read " + path + ": not a regular file");
    } else if (info.st_size > kMaxPngFileBytes) {
        ok = fail(error, "cannot read " + path + ": larger than 64 MiB");
    } else {
        // The 64 MiB test above looks at the whole file even when little of it is wanted. With a
        // limit of 33, a 10000-byte file gives 33 bytes and a 20-byte file gives 20.
        bytes.resize(std::min(static_cast<std::size_t>(info.st_size), limit));
        std::size_t done = 0;
        // read may return less than asked for. If the file ends early, cutting the buffer to what
        // arrived also ends the loop.
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = fail(error, systemError("cannot read", path));
            else if (n == 0)
                bytes.resize(done); // shrank while reading; the decoder reports truncation
            else
                done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

// Checks the header by hand and needs no more than the first 33 bytes. Nothing after IHDR is
// looked at, so a picture whose size is read here can still fail in decodePng.
std::optional<PictureSize> readPngSize(std::span<const std::uint8_t> bytes, std::string* error,
                                       int maxSide) {
    if (!isPng(bytes)) {
        fail(error, "not a PNG file");
        return std::nullopt;
    }
    if (bytes.size() < kPngHeaderBytes) {
        fail(error, "truncated PNG file");
        return std::nullopt;
    }
    // Points at the chunk's length field: the name is at 4, width at 8, height at 12, depth at 16,
    // colour type at 17, the compression, filter and interlace methods at 18 to 20, and the CRC at
    // 21.
    const std::uint8_t* ihdr = bytes.data() + 8;
    if (bigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) {
        fail(error, "bad PNG header: the first chunk is not a 13-byte IHDR");
        return std::nullopt;
    }
    // The CRC covers the name and the 13 bytes of fields, but not the length.
    if (crc32(0, ihdr + 4, 4 + 13) != bigEndian32(ihdr + 8 + 13)) {
        fail(error, "bad PNG header: IHDR CRC error");
        return std::nullopt;
    }
    const std::uint32_t width = bigEndian32(ihdr + 8);
    const std::uint32_t height = bigEndian32(ihdr + 12);
    const std::uint8_t depth = ihdr[16];
    const std::uint8_t colorType = ihdr[17];
    // PNG defines only method 0 for compression and filtering, and 0 or 1 for interlacing.
    if (!validDepth(colorType, depth) || ihdr[18] != 0 || ihdr[19] != 0 || ihdr[20] > 1) {
        fail(error, "bad PNG header: colour type " + std::to_string(colorType) + ", depth " +
                        std::to_string(depth) + ", methods " + std::to_string(ihdr[18]) + "/" +
                        std::to_string(ihdr[19]) + "/" + std::to_string(ihdr[20]));
        return std::nullopt;
    }
    std::string why;
    if (!fitsSide(width, height, maxSide, &why)) {
        fail(error, "bad PNG header: " + why);
        return std::nullopt;
    }
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<PictureSize> readPngSizeFile(const std::string& path, std::string* error,
                                           int maxSide) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error, kPngHeaderBytes))
        return std::nullopt;
    std::string why;
    auto size = readPngSize(bytes, &why, maxSide);
    // readFile names the path in its own messages, but readPngSize does not know it, so it is
    // added here.
    if (!size)
        fail(error, path + ": " + why);
    return size;
}

// Failures are remembered along with their message, so a missing or broken file is read once and
// reported the same way each time. A file that changes after the first question keeps its first
// answer.
std::optional<PictureSize> PngSizeCache::sizeOf(const std::string& path, std::string* error) {
    auto it = headers_.find(path);
    if (it == headers_.end()) {
        Header header;
        header.size = readPngSizeFile(path, &header.error);
        it = headers_.emplace(path, std::move(header)).first;
    }
    if (!it->second.size && error)
        *error = it->second.error;
    return it->second.size;
}

// Goes from cheap checks to costly ones: signature, chunk walk, header, size limit, and only then
// the pixel buffer and the decoding.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error,
                               int maxSide) {
    if (!isPng(bytes)) {
        fail(error, "not a PNG file");
        return std::nullopt;
    }

    if (!endsWithIend(bytes)) {
        fail(error, "truncated PNG file");
        return std::nullopt;
    }

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Declared after png, so it is destroyed before it and frees libpng's state while the
    // structure still exists.
    PngImageGuard guard{png};
    // Reads only the chunks before the first IDAT: no pixel memory yet.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        fail(error, std::string("bad PNG header: ") + png.message);
        return std::nullopt;
    }
    // Must come before the resize below: a small file may declare a vast picture, and this refuses
    // it before memory is asked for.
    if (!fitsSide(png.width, png.height, maxSide, error))
        return std::nullopt;

    // libpng converts every colour type and depth to 8-bit RGBA, so four bytes a pixel is right
    // for any input.
    png.format = PNG_FORMAT_RGBA;
    // Untagged 16-bit files are ordinary sRGB art, not linear light.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(std::size_t{png.width} * png.height * 4);
    // No background is needed because the output keeps its alpha, and a stride of 0 means rows
    // packed without gaps.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        fail(error, std::string("broken PNG data: ") + png.message);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> decodePngFile(const std::string& path, std::string* error, int maxSide) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error))
        return std::nullopt;
    std::string why;
    auto image = decodePng(bytes, &why, maxSide);
    if (!image)
        fail(error, path + ": " + why);
    return image;
}

namespace {

// How much of each source column (or row) falls in each target one: a box filter.
struct Span {
    int first = 0;              // the first source pixel covered
    std::vector<float> weights; // of it and those after it, summing to 1
};

// Reducing 5 to 2 gives a step of 2.5: target 0 covers pixels 0, 1 and 2 with weights 0.4, 0.4 and
// 0.2, and target 1 starts at pixel 2 with 0.2, 0.4 and 0.4. The target size must be at least 1.
std::vector<Span> spansOf(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step, end = (i + 1) * step;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(start);
        // The test against the source size keeps a rounded-up end from reaching past the last
        // pixel.
        for (int s = span.first; s < from && s < end; ++s)
            span.weights.push_back(static_cast<float>(
                (std::min<double>(s + 1, end) - std::max<double>(s, start)) / step));
    }
    return spans;
}

} // namespace

Image reducedImage(const Image& image, int width, int height) {
    // Never enlarges and never goes below 1. The inner max keeps the bounds in order when the
    // source is empty.
    width = std::clamp(width, 1, std::max(1, image.width));
    height = std::clamp(height, 1, std::max(1, image.height));
    Image reduced{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    // An empty source, or pixel data that does not match its size, gives a fully transparent
    // picture.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return reduced;
    const std::vector<Span> columns = spansOf(image.width, width);
    const std::vector<Span> rows = spansOf(image.height, height);
    // One source row reduced across, colours premultiplied by alpha; a row that two target
    // rows share is reduced once.
    std::vector<float> across(std::size_t(width) * 4);
    // Matches no row, so the first call does the work.
    int acrossRow = -1;
    auto reduceRow = [&](int y) {
        // One remembered row is enough because the rows are visited in ascending order. Reducing 5
        // rows to 2, row 2 ends the first target row and begins the second.
        if (y == acrossRow)
            return;
        acrossRow = y;
        const std::uint8_t* source = image.rgba.data() + std::size_t(y) * image.width * 4;
        for (int x = 0; x < width; ++x) {
            const Span& span = columns[static_cast<std::size_t>(x)];
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const std::uint8_t* p = source + (std::size_t(span.first) + k) * 4;
                // Colours are weighted by alpha as well as coverage, so the hidden colour of
                // transparent pixels does not bleed into their neighbours.
                const float a = p[3] * span.weights[k];
                sum[0] += p[0] * a;
                sum[1] += p[1] * a;
                sum[2] += p[2] * a;
                sum[3] += a;
            }
            std::copy(sum, sum + 4, across.begin() + std::ptrdiff_t(x) * 4);
        }
    };
    std::vector<float> down(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        const Span& span = rows[static_cast<std::size_t>(y)];
        std::fill(down.begin(), down.end(), 0.0f);
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            reduceRow(span.first + static_cast<int>(k));
            for (std::size_t i = 0; i < down.size(); ++i)
                down[i] += across[i] * span.weights[k];
        }
        std::uint8_t* target = reduced.rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* sum = down.data() + std::size_t(x) * 4;
            // Dividing by the summed alpha undoes the premultiplying. An opaque red pixel and a
            // transparent one at half weight each sum to red 32512.5 and alpha 127.5, which gives
            // red 255 with alpha 128. With no alpha there is nothing to divide by, and the colour
            // becomes 0.
            const float alpha = sum[3];
            for (int c = 0; c < 3; ++c)
                target[x * 4 + c] = alpha > 0 ? static_cast<std::uint8_t>(std::clamp(
                                                    std::lround(sum[c] / alpha), 0L, 255L))
                                              : 0;
            target[x * 4 + 3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
    return reduced;
}

// The picture is encoded in memory, written to a temporary file, synced, and then renamed onto the
// path. A reader therefore finds the old file or the complete new one, and a failure before the
// rename leaves the old file as it was.
bool writePngFile(const std::string& path, const Image& image, std::string* error) {
    // libpng reads as many bytes as the width and height call for, so a shorter buffer would be
    // overrun.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return fail(error, "cannot write " + path + ": pixel data does not match " +
                               std::to_string(image.width) + " x " + std::to_string(image.height));

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Measure first, then encode into a buffer of exactly that size.
    std::vector<std::uint8_t> encoded;
    if (png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr)) {
        encoded.resize(size);
        if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, image.rgba.data(), 0,
                                       nullptr))
            size = 0;
    }
    // Zero stands for a failed encoding as well as a failed measurement.
    if (size == 0 || size > encoded.size())
        return fail(error, "cannot encode " + path + ": " + png.message);
    // The encoder sets size to the number of bytes it really wrote.
    encoded.resize(size);

    // Next to the target, because rename cannot cross file systems. mkstemp replaces the X
    // characters in place, so temp then holds the real name.
    std::string temp = path + ".part-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(error, systemError("cannot create a temporary file for", path));
    // mkstemp makes the file private; a picture should be readable like any other file.
    bool ok =
        ::fchmod(fd, 0644) == 0 && writeAll(fd, encoded.data(), encoded.size()) && ::fsync(fd) == 0;
    if (!ok)
        fail(error, systemError("cannot write", temp));
    // Closed even after a failed write. A close error is reported only if nothing failed before
    // it, so the first message is kept.
    if (::close(fd) != 0 && ok)
        ok = fail(error, systemError("cannot write", temp));
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
        ok = fail(error, systemError("cannot rename " + temp + " onto", path));
    // After a successful rename the temporary name no longer exists, so only a failure leaves
    // something to remove.
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace engine

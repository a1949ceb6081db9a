// SPDX-License-Identifier: MIT
#include "TempDir.h"
#include "engine/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using engine::decodePng;
using engine::decodePngFile;
using engine::Image;
using engine::PngSizeCache;
using engine::readPngSize;
using engine::readPngSizeFile;
using engine::writePngFile;

namespace {

// The values are the PNG standard's own colour type codes, because buildPng writes them straight
// into the IHDR chunk. The gaps matter too: 5 is no valid type, and the header test uses it as one
// to refuse.
enum ColorType : std::uint8_t { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

// PNG stores its integers with the most significant byte first, so 5 goes out as 0, 0, 0, 5. The
// shift is signed because the loop ends when it drops from 0 to -8.
void putU32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Makes one complete chunk, ready to be appended to a file. `type` must point to at least four
// characters; empty data is fine and gives the 12-byte chunk that IEND needs.
Bytes chunk(const char* type, const Bytes& data) {
    Bytes out;
    out.reserve(4 + 4 + data.size() + 4); // length, type, data, CRC
    putU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The length field counts the data alone, while the CRC covers type and data but not the
    // length; hence the skip of four bytes here.
    const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
    putU32(out, static_cast<std::uint32_t>(crc));
    return out;
}

// The tests fill this by position, as in {5, 3, 8, kRgba, rows, {}}, so the order of the fields
// must stay. Nothing checks that `rows` fits the stated size.
struct PngParts {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t depth = 8;
    std::uint8_t colorType = kRgba;
    Bytes rows; // scanlines, each prefixed by its filter byte
    // Finished chunks, length and CRC included. They go between IHDR and IDAT in the given order,
    // so PLTE has to come before the tRNS that refers to it.
    std::vector<Bytes> extraChunks;
};

// Builds the file by hand so the decoder is checked against PNG itself, not against our writer.
Bytes buildPng(const PngParts& p) {
    // The signature fills the first eight bytes of a PNG file, which is why chunkData begins its
    // walk at offset 8.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    putU32(ihdr, p.width);
    putU32(ihdr, p.height);
    // The three zeros are the compression, filter and interlace methods. With two 4-byte sides
    // before them, the data comes to the 13 bytes an IHDR must have.
    ihdr.insert(ihdr.end(), {p.depth, p.colorType, 0, 0, 0});
    std::vector<Bytes> chunks = {chunk("IHDR", ihdr)};
    chunks.insert(chunks.end(), p.extraChunks.begin(), p.extraChunks.end());
    // compressBound gives the worst case, so compress has room enough even for rows that grow. The
    // variable goes in as the capacity and comes back as the length really used.
    uLongf packedSize = compressBound(static_cast<uLong>(p.rows.size()));
    Bytes packed(packedSize);
    EXPECT_EQ(
        compress(packed.data(), &packedSize, p.rows.data(), static_cast<uLong>(p.rows.size())),
        Z_OK);
    // Without this cut the unused end of the buffer would become part of the IDAT data.
    packed.resize(packedSize);
    chunks.push_back(chunk("IDAT", packed));
    chunks.push_back(chunk("IEND", {}));
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Prefixes every row of `bytesPerRow` bytes with filter type 0 (none).
Bytes unfiltered(const Bytes& pixels, std::size_t bytesPerRow) {
    Bytes rows;
    // The pixel count must fill whole rows, or the last copy would read past the end. A 5 x 3 RGBA
    // picture has 60 bytes in rows of 20, and comes out as 63 with its three filter bytes.
    for (std::size_t at = 0; at < pixels.size(); at += bytesPerRow) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                    pixels.begin() + static_cast<std::ptrdiff_t>(at + bytesPerRow));
    }
    return rows;
}

// Makes a picture whose channels follow different formulas, so that swapped channels, swapped axes
// or a lost alpha show up in a comparison. The pixel at x 1, y 2 is {39, 113, 3, 244}. Values
// outside a byte wrap: at x 32 the alpha is 255 - 352 = -97, stored as 159.
Image patterned(int width, int height) {
    Image image{width, height, {}};
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x * 37 + y),
                                                 static_cast<std::uint8_t>(y * 53 + 7),
                                                 static_cast<std::uint8_t>(x ^ y),
                                                 static_cast<std::uint8_t>(255 - x * 11)});
    return image;
}

// A valid 5 x 3 RGBA file in memory, used as the base for damaged variants.
Bytes validPng() {
    const Image image = patterned(5, 3);
    return buildPng({5, 3, 8, kRgba, unfiltered(image.rgba, 5 * 4), {}});
}

// Offset of the first byte of a chunk's data.
std::size_t chunkData(const Bytes& png, const char* type) {
    // Each step passes a whole chunk: 4 bytes of length, 4 of type, the data and 4 of CRC. In
    // validPng the IHDR chunk starts at 8 with its data at 16; the next chunk starts at 8 + 12 +
    // 13 = 33, so the IDAT data is at 41. The loop condition keeps the length and type reads
    // inside the file.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4)))
            return at + 8;
        at += 12 + length;
    }
    // This marks the test as failed but does not stop it. The 0 returned after it is never a real
    // data offset, since the signature lies there.
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Makes a chunk's CRC right again after its data was changed on purpose, so that a test reaches
// the check behind the CRC. `dataAt` is an offset as chunkData gives it, and the length field
// eight bytes before it must still be intact.
void fixCrc(Bytes& png, std::size_t dataAt) {
    const std::size_t length = (std::size_t{png[dataAt - 8]} << 24) |
                               (std::size_t{png[dataAt - 7]} << 16) |
                               (std::size_t{png[dataAt - 6]} << 8) | png[dataAt - 5];
    // Starts at the type, four bytes before the data, to cover what chunk() covers. The result
    // goes directly behind the data, most significant byte first.
    const uLong crc = crc32(0, png.data() + dataAt - 4, static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i)
        png[dataAt + length + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// Works on its own copy and changes the header alone: the compressed rows still belong to the old
// size. With the CRC corrected, the reader has to judge the sides themselves rather than stumble
// over a checksum.
Bytes withIhdrSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    const std::size_t at = chunkData(png, "IHDR");
    Bytes fields;
    putU32(fields, width);
    putU32(fields, height);
    std::copy(fields.begin(), fields.end(), png.begin() + static_cast<std::ptrdiff_t>(at));
    fixCrc(png, at);
    return png;
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and can compare
// the folder's content with an exact list.
class ImageFiles : public ::testing::Test {
protected:
    // Directory iteration has no fixed order and the names are not sorted, so a comparison with a
    // list is reliable only while at most one entry is expected.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static Bytes readAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Must stay declared before `dir`: members are initialised in this order, and `dir` takes its
    // path from here.
    testing_support::TempDir temp{"image_test"};
    const fs::path dir = temp.path();
};

} // namespace

// All sizes go to the same path, so each write after the first also replaces a file. The listing
// at the end then shows that none of the five writes left a second file.
TEST_F(ImageFiles, RoundTripKeepsEveryPixel) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {7, 5}, {1, 9}, {33, 3}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Image original = patterned(width, height);
        const std::string path = (dir / "picture.png").string();
        std::string error;
        ASSERT_TRUE(writePngFile(path, original, &error)) << error;
        const auto back = decodePngFile(path, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, width);
        EXPECT_EQ(back->height, height);
        EXPECT_EQ(back->rgba, original.rgba);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"}) << "no temporary left behind";
}

// Every case is one row high, and its expected pixels are worked out by hand rather than by the
// code under test.
TEST(DecodePng, ConvertsEveryColorTypeToRgba) {
    // Entries 0, 1 and 2 are red, green and blue, so the "palette 8" row {2, 0, 1} has to come out
    // as blue, red, green.
    const Bytes plte = chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255});
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint8_t depth;
        std::uint8_t colorType;
        // Samples without the filter byte, which the loop adds. Small depths are packed from the
        // high bit down: in "gray 1" the bits 1, 0, 1 are white, black, white and the other five
        // are padding. In "palette 2 with tRNS" 0b0001'1000 holds the indices 0, 1, 2 and two bits
        // of padding.
        Bytes row;
        // What tRNS means depends on the colour type. For gray it names one 16-bit sample that
        // turns transparent, here 0x0090, and the pixel keeps its colour. For a palette it lists
        // alphas by index; with only two given, index 2 stays opaque.
        std::vector<Bytes> extra;
        // The 16-bit samples repeat their byte, as in 0x8080, so dropping the low byte and scaling
        // by 1/257 both give 0x80. The test does not depend on which of them the decoder does.
        Bytes expected;
    };
    // clang-format off
    const Case cases[] = {
        {"gray 8", 3, 8, kGray, {0x00, 0x80, 0xff}, {},
         {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"gray 1", 3, 1, kGray, {0b1010'0000}, {},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"gray 16", 2, 16, kGray, {0x80, 0x80, 0x12, 0x12}, {},
         {128, 128, 128, 255, 18, 18, 18, 255}},
        {"gray with tRNS", 2, 8, kGray, {0x40, 0x90}, {chunk("tRNS", {0x00, 0x90})},
         {64, 64, 64, 255, 0x90, 0x90, 0x90, 0}},
        {"gray alpha 8", 2, 8, kGrayAlpha, {0x40, 0x80, 0xc0, 0xff}, {},
         {64, 64, 64, 128, 192, 192, 192, 255}},
        {"rgb 8", 2, 8, kRgb, {10, 20, 30, 200, 100, 50}, {},
         {10, 20, 30, 255, 200, 100, 50, 255}},
        {"rgb 16", 1, 16, kRgb, {0x12, 0x12, 0xab, 0xab, 0xff, 0xff}, {},
         {0x12, 0xab, 0xff, 255}},
        {"rgba 16", 1, 16, kRgba, {0x80, 0x80, 0x40, 0x40, 0x20, 0x20, 0x80, 0x80}, {},
         {128, 64, 32, 128}},
        {"palette 8", 3, 8, kPalette, {2, 0, 1}, {plte},
         {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}},
        {"palette 2 with tRNS", 3, 2, kPalette, {0b0001'1000}, {plte, chunk("tRNS", {0x40, 0x80})},
         {255, 0, 0, 0x40, 0, 255, 0, 0x80, 0, 0, 255, 255}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes rows = {0};
        rows.insert(rows.end(), c.row.begin(), c.row.end());
        std::string error;
        const auto image =
            decodePng(buildPng({c.width, 1, c.depth, c.colorType, rows, c.extra}), &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, static_cast<int>(c.width));
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(image->rgba, c.expected);
    }
}

// The limit holds for each side by itself: with 4, a 4 x 3 picture passes while 5 x 3 and 3 x 5
// are refused. A limit of 0 refuses even one pixel; it does not mean "no limit".
TEST(DecodePng, SideLimitIsInclusive) {
    struct Case {
        int width, height, maxSide;
        const char* refusal; // nullptr when the picture fits
    };
    const Case cases[] = {
        {4, 3, 4, nullptr},
        {5, 3, 4, "5 x 3 is larger than 4 points a side"},
        {3, 5, 4, "3 x 5 is larger than 4 points a side"},
        {1, 1, 0, "1 x 1 is larger than 0 points a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The pixels match the header in every case, so the side limit is the only ground for a
        // refusal.
        const Image source = patterned(c.width, c.height);
        const Bytes png = buildPng({static_cast<std::uint32_t>(c.width),
                                    static_cast<std::uint32_t>(c.height),
                                    8,
                                    kRgba,
                                    unfiltered(source.rgba, static_cast<std::size_t>(c.width) * 4),
                                    {}});
        std::string error;
        const auto image = decodePng(png, &error, c.maxSide);
        if (c.refusal) {
            EXPECT_FALSE(image);
            EXPECT_EQ(error, c.refusal);
        } else {
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(image->rgba, source.rgba);
        }
    }
}

TEST(DecodePng, OversizedHeaderIsRefusedBeforeDecoding) {
    // The rows hold a single pixel, so decoding would fail with a different complaint.
    const Bytes tiny = buildPng({1, 1, 8, kRgba, {0, 1, 2, 3, 4}, {}});
    std::string error;
    // No limit is passed, so this checks the default of 4096, first across and then down.
    EXPECT_FALSE(decodePng(withIhdrSize(tiny, 4097, 1), &error));
    EXPECT_EQ(error, "4097 x 1 is larger than 4096 points a side");
    EXPECT_FALSE(decodePng(withIhdrSize(tiny, 2, 4097), &error));
    EXPECT_EQ(error, "2 x 4097 is larger than 4096 points a side");

    // One point less gets past the size check, and now the missing rows are the complaint. This
    // shows that the two refusals above came from the header alone.
    EXPECT_FALSE(decodePng(withIhdrSize(tiny, 4096, 1), &error)) << "rows are missing";
    EXPECT_NE(error.find("broken PNG data"), std::string::npos) << error;
}

TEST(DecodePng, RefusesDamagedData) {
    const Bytes good = validPng();
    // If the base were already broken, every damaged variant would be refused for the wrong
    // reason.
    ASSERT_TRUE(decodePng(good)) << "the base file must be valid";
    const std::size_t idat = chunkData(good, "IDAT");
    const std::size_t iend = chunkData(good, "IEND");
    // Both offsets point at chunk data. Between the end of the IDAT data and the IEND data lie the
    // IDAT CRC, the IEND length and the IEND type, 12 bytes in all.
    const std::size_t idatLength = iend - 12 - idat;

    struct Case {
        std::string name;
        Bytes bytes;
        const char* complaint;
    };
    std::vector<Case> cases = {
        {"empty", {}, "not a PNG file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG file"},
        {"short signature", Bytes(good.begin(), good.begin() + 7), "not a PNG file"},
        {"zero width", withIhdrSize(good, 0, 3), "bad PNG header"},
        {"zero height", withIhdrSize(good, 5, 0), "bad PNG header"},
    };
    // The cuts fall after the signature, inside IHDR, between the length and type of IDAT, near
    // the start and in the middle of its data, between the length and type of IEND, and one byte
    // before the end.
    for (std::size_t cut : {std::size_t{8}, std::size_t{20}, idat - 4, idat + 2,
                            idat + idatLength / 2, iend - 4, good.size() - 1}) {
        cases.push_back({"cut at " + std::to_string(cut),
                         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                         "truncated PNG file"});
    }
    Bytes staleCrc = good;
    // The CRC is left alone, so the chunk no longer agrees with it. The bad CRC case below is the
    // reverse: whole data under a wrong checksum.
    staleCrc[idat + idatLength / 2] ^= 0x10;
    cases.push_back({"flipped IDAT byte", staleCrc, "broken PNG data"});
    Bytes badCrc = good;
    badCrc[iend - 9] ^= 0x01; // last byte of the IDAT CRC
    cases.push_back({"bad IDAT CRC", badCrc, "CRC"});
    Bytes badZlibHeader = good;
    // Byte 0 of the IDAT data opens the zlib header, whose two bytes must form a multiple of 31;
    // one flipped bit breaks that. As the CRC is corrected afterwards, only unpacking the data can
    // find the fault.
    badZlibHeader[idat] ^= 0x01;
    fixCrc(badZlibHeader, idat);
    cases.push_back({"bad zlib header", badZlibHeader, "broken PNG data"});
    Bytes badChecksum = good;
    // A zlib stream ends with a checksum of the unpacked bytes. Here every pixel unpacks correctly
    // and the chunk CRC is right, so the decoder notices only if it reads the stream to its very
    // end.
    badChecksum[idat + idatLength - 1] ^= 0x01;
    fixCrc(badChecksum, idat);
    cases.push_back({"bad zlib checksum", badChecksum, "broken PNG data"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decodePng(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        if (c.complaint) {
            EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
        }
    }
}

// The header alone gives the size; damage past it is the decoder's to find.
TEST(ReadPngSize, ChecksTheHeaderOnly) {
    const Bytes good = validPng();
    const std::size_t ihdr = chunkData(good, "IHDR");
    const std::size_t idat = chunkData(good, "IDAT");
    // `field` is an offset into the IHDR data: 8 is the depth, 9 the colour type, 12 the interlace
    // method. The CRC is made right again, so the value itself has to be refused.
    auto withIhdrByte = [&](std::size_t field, std::uint8_t value) {
        Bytes png = good;
        png[ihdr + field] = value;
        fixCrc(png, ihdr);
        return png;
    };
    Bytes staleIhdrCrc = good;
    // A width of 4 would be perfectly acceptable, so the CRC is all that can give this change
    // away.
    staleIhdrCrc[ihdr + 3] ^= 0x01; // width 5 -> 4, CRC left as it was
    Bytes brokenPixels = good;
    brokenPixels[idat] ^= 0x01;
    fixCrc(brokenPixels, idat);
    // Eight bytes before the IDAT data its chunk begins, so this keeps the 8-byte signature and
    // the 25-byte IHDR chunk: 33 bytes.
    Bytes headerOnly(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(idat - 8));
    Bytes secondChunkFirst = good;
    // The type sits in the four bytes before the data. Its change makes the CRC stale as well, yet
    // the expected complaint is about the chunk, so the type has to be checked before the CRC.
    std::copy_n("IHDX", 4, secondChunkFirst.begin() + static_cast<std::ptrdiff_t>(ihdr - 4));

    struct Case {
        std::string name;
        Bytes bytes;
        int maxSide;
        const char* complaint; // nullptr when the size is read
    };
    const Case cases[] = {
        {"valid", good, 4096, nullptr},
        {"pixels broken", brokenPixels, 4096, nullptr},
        {"header and nothing more", headerOnly, 4096, nullptr},
        {"exactly the limit", good, 5, nullptr},
        {"empty", {}, 4096, "not a PNG file"},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 20), 4096, "truncated PNG file"},
        {"another chunk first", secondChunkFirst, 4096, "not a 13-byte IHDR"},
        {"stale IHDR CRC", staleIhdrCrc, 4096, "IHDR CRC error"},
        {"depth 3", withIhdrByte(8, 3), 4096, "colour type 6, depth 3"},
        {"colour type 5", withIhdrByte(9, 5), 4096, "colour type 5"},
        {"interlace 2", withIhdrByte(12, 2), 4096, "methods 0/0/2"},
        {"zero width", withIhdrSize(good, 0, 3), 4096, "0 x 3 is an empty picture"},
        {"wider than the limit", good, 4, "5 x 3 is larger than 4 points a side"},
        {"taller than allowed", withIhdrSize(good, 2, 4097), 4096,
         "2 x 4097 is larger than 4096 points a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto size = readPngSize(c.bytes, &error, c.maxSide);
        if (c.complaint) {
            EXPECT_FALSE(size);
            EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
        } else {
            ASSERT_TRUE(size) << error;
            // Every accepted case keeps the untouched 5 x 3 header of validPng. An accepted case
            // of another size would need its own expected sides.
            EXPECT_EQ(size->width, 5);
            EXPECT_EQ(size->height, 3);
        }
    }
}

TEST_F(ImageFiles, SizeFromTheFileHeaderNamesThePath) {
    const fs::path picture = dir / "picture.png";
    const Bytes png = validPng();
    // Only the header is there: reading the size must not need the rest.
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()),
               static_cast<std::streamsize>(chunkData(png, "IDAT") - 8));
    std::string error;
    const auto size = readPngSizeFile(picture.string(), &error);
    ASSERT_TRUE(size) << error;
    EXPECT_EQ(size->width, 5);
    EXPECT_EQ(size->height, 3);
    // The same file that just gave its size must fail here, which proves that the size was read
    // without any pixels.
    EXPECT_FALSE(decodePngFile(picture.string(), &error)) << "the pixels are missing";

    const fs::path text = dir / "text.png";
    std::ofstream(text) << "not really";
    // A file that is absent, a folder, and a file with no PNG signature fail at different stages,
    // and each message must still carry the path.
    for (const fs::path& path : {dir / "missing.png", dir, text}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(readPngSizeFile(path.string(), &error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

// The cache answers as the file does, sizes and refusals alike, and reads each header once:
// a file replaced behind it shows only once it is forgotten.
TEST_F(ImageFiles, TheSizeCacheAnswersAsTheFileDoes) {
    const Bytes good = validPng();
    const Bytes headerOnly(good.begin(),
                           good.begin() + static_cast<std::ptrdiff_t>(chunkData(good, "IDAT") - 8));
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
    struct Case {
        const char* name;
        std::optional<Bytes> bytes; // nothing: no file at all
    };
    const Case cases[] = {
        {"valid.png", good},
        {"header-only.png", headerOnly},
        {"text.png", text},
        {"cut.png", Bytes(good.begin(), good.begin() + 20)},
        {"too-wide.png", withIhdrSize(good, 5000, 3)},
        {"missing.png", std::nullopt},
    };
    // The stream is a temporary, so it is closed at the end of the statement and the bytes are
    // there for the next read. An existing file is emptied first.
    auto write = [](const fs::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    // Its rows still belong to a 5 x 3 picture, which does not matter as only the header is read.
    // Being valid, it can show a remembered refusal turning into a size.
    const Bytes replacement = withIhdrSize(good, 7, 2);
    PngSizeCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        if (c.bytes)
            write(path, *c.bytes);
        // The marker shows whether `error` was written at all: the cache must leave it alone
        // exactly where the direct read does, and otherwise give the same text.
        std::string direct = "untouched";
        const auto expected = readPngSizeFile(path, &direct);
        // An empty optional equals no value, so the case without a file is expected to be refused.
        EXPECT_EQ(expected.has_value(), c.bytes == good || c.bytes == headerOnly);
        // The first ask finds nothing remembered for this path; the second must give the same
        // answer from the cache, error text included.
        for (int ask = 0; ask < 2; ++ask) {
            std::string error = "untouched";
            const auto size = cache.sizeOf(path, &error);
            ASSERT_EQ(size.has_value(), expected.has_value());
            if (size) {
                EXPECT_EQ(size->width, expected->width);
                EXPECT_EQ(size->height, expected->height);
            }
            EXPECT_EQ(error, direct);
        }

        // For "missing.png" this creates the file. The cache must go on refusing it, since
        // refusals are remembered just as sizes are.
        write(path, replacement);
        std::string error;
        const auto kept = cache.sizeOf(path, &error);
        EXPECT_EQ(kept.has_value(), expected.has_value()) << "the header is read once";
        if (kept) {
            EXPECT_EQ(kept->width, expected->width);
        }
        cache.forget(path);
        const auto reread = cache.sizeOf(path, &error);
        ASSERT_TRUE(reread) << error;
        EXPECT_EQ(reread->width, 7);
        EXPECT_EQ(reread->height, 2);
    }
    // Each path was forgotten once and then read again, so all six are back, one entry apiece.
    EXPECT_EQ(cache.size(), std::size(cases));
}

TEST_F(ImageFiles, ReadErrorsNameThePath) {
    const fs::path huge = dir / "huge.png";
    std::ofstream(huge).put('x');
    // One byte above 64 MiB, or 67,108,865 bytes. resize_file needs an existing file, hence the
    // single byte written first.
    fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1); // sparse, so cheap
    const fs::path text = dir / "text.png";
    std::ofstream(text) << "not really";

    // A folder can be opened on POSIX systems and fails only when it is read, so its complaint
    // differs from that of the missing file.
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "missing.png", "cannot open"},
        {dir, "cannot read"},
        {huge, "64 MiB"},
        {text, "not a PNG file"},
    };
    for (const auto& [path, complaint] : cases) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_FALSE(decodePngFile(path.string(), &error));
        EXPECT_NE(error.find(complaint), std::string::npos) << error;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

TEST_F(ImageFiles, FailedWritesLeaveNothingBehind) {
    fs::create_directory(dir / "taken.png"); // rename onto a folder fails after the data is out
    struct Case {
        std::string name;
        fs::path path;
        // A 2 x 2 picture needs 2 * 2 * 4 = 16 bytes, so 15 and 17 miss by one on either side. For
        // -1 x -4 the product is also 16 and matches its buffer, so the signs themselves have to
        // be checked.
        Image image;
    };
    const Case cases[] = {
        {"missing folder", dir / "absent" / "a.png", patterned(2, 2)},
        {"folder in the way", dir / "taken.png", patterned(2, 2)},
        {"too few bytes", dir / "short.png", Image{2, 2, Bytes(15)}},
        {"too many bytes", dir / "long.png", Image{2, 2, Bytes(17)}},
        {"no pixels", dir / "empty.png", Image{}},
        {"negative width", dir / "negative.png", Image{-1, -4, Bytes(16)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(writePngFile(c.path.string(), c.image, &error));
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        // Checked after every case: neither the target, nor a temporary, nor the absent folder may
        // have appeared beside "taken.png".
        EXPECT_EQ(entries(), std::vector<std::string>{"taken.png"});
    }
}

TEST_F(ImageFiles, WritingReplacesTheOldFileWhole) {
    const fs::path path = dir / "drawing.png";
    ASSERT_TRUE(writePngFile(path.string(), patterned(4, 4)));
    const Bytes before = readAll(path);
    // Both names share one inode. Writing in place would change what the link shows, while
    // renaming a new file over the path leaves the link with the old bytes.
    const fs::path keep = dir / "old-link";
    fs::create_hard_link(path, keep); // holds on to the old inode

    const Image second = patterned(9, 2);
    std::string error;
    ASSERT_TRUE(writePngFile(path.string(), second, &error)) << error;
    EXPECT_EQ(readAll(keep), before) << "the old file was rewritten in place";
    const auto back = decodePngFile(path.string(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, second.rgba);

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. Temporary files are often readable by their owner alone;
    // the finished picture must be readable by others too.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // The link goes first so that one name is left to compare, as entries() promises no order.
    fs::remove(keep);
    EXPECT_EQ(entries(), std::vector<std::string>{"drawing.png"});
}

// Each reduced pixel is the average of the area it covers, fractions of pixels included, with
// colours weighted by alpha: a transparent pixel's colour lends nothing.
TEST(ReducedImage, AveragesTheAreaEachPixelCovers) {
    using Pixels = std::vector<std::uint8_t>;
    // The pictures are flat RGBA bytes, row by row, compared exactly, so rounding counts as well.
    // In "halved across" the first pixel averages 200 and 0 to 100 in both red and blue.
    struct Case {
        const char* name;
        int fromWidth, fromHeight;
        Pixels from;
        int width, height;
        Pixels expected;
    };
    // In "three into two" each result covers 1.5 source pixels: (30 + 90 / 2) / 1.5 = 50 and (90 /
    // 2 + 150) / 1.5 = 130. In "transparent neighbour" the alpha is 255 / 2 = 127.5, rounded to
    // 128, while the red stays 255 because the green pixel has no weight. With every alpha 0 there
    // is no weight to divide by, and the result is all zeros.
    const std::vector<Case> cases{
        {"halved across",
         4,
         1,
         {200, 0, 0, 255, 0, 0, 200, 255, 100, 100, 100, 255, 0, 0, 0, 255},
         2,
         1,
         {100, 0, 100, 255, 50, 50, 50, 255}},
        {"halved down", 1, 2, {0, 80, 0, 255, 0, 160, 0, 255}, 1, 1, {0, 120, 0, 255}},
        // Three into two: the middle pixel is shared half and half.
        {"three into two",
         3,
         1,
         {30, 0, 0, 255, 90, 0, 0, 255, 150, 0, 0, 255},
         2,
         1,
         {50, 0, 0, 255, 130, 0, 0, 255}},
        {"transparent neighbour", 2, 1, {255, 0, 0, 255, 0, 255, 0, 0}, 1, 1, {255, 0, 0, 128}},
        {"all transparent", 2, 1, {9, 9, 9, 0, 9, 9, 9, 0}, 1, 1, {0, 0, 0, 0}},
        {"kept size", 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image from{c.fromWidth, c.fromHeight, c.from};
        // Asking for the size it already has must return the same bytes, even at an alpha as low
        // as 4, where weighting and dividing back could easily lose colour.
        const Image reduced = engine::reducedImage(from, c.width, c.height);
        EXPECT_EQ(reduced.width, c.width);
        EXPECT_EQ(reduced.height, c.height);
        EXPECT_EQ(reduced.rgba, c.expected);
    }
}

// Pictures stored as PNG: every pixel the skin generator can draw comes back as it was, from a PNG
// as from the BMP of the same pixels; the store finds a page file's name without extension and
// keeps handles apart.
#include <gtest/gtest.h>

#include <random>

#include "engine/gfx/picture_store.h"
#include "engine/gfx/png_file.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Flat areas, gradients and noise over every byte value: what filters and compression could get
// wrong (a row filter across a boundary, a channel order).
Image sample(int w, int h, uint32_t seed) {
    Image img(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            if (y < h / 3) c = 0x3A4250;
            else if (y < 2 * h / 3) c = uint32_t(x * 255 / std::max(1, w - 1)) << 16 | uint32_t(y & 255) << 8 | uint32_t((x + y) & 255);
            else c = rng() & 0xFFFFFF;
            img.at(x, y) = 0xFF000000u | c;
        }
    return img;
}

TEST(PngPictures, DecodeToTheSamePixelsAsTheBmpOfThem) {
    std::string dir = test::MakeTempDir();
    struct Case { int w, h; } cases[] = {{1, 1}, {3, 7}, {640, 37}, {1281, 19}};
    uint32_t seed = 1;
    for (Case c : cases) {
        Image img = sample(c.w, c.h, seed++);
        ASSERT_TRUE(WritePng(dir + "p.png", img));
        ASSERT_TRUE(WriteBmp(dir + "p.bmp", img));
        Image png = ReadPicture(dir + "p.png"), bmp = ReadPicture(dir + "p.bmp");
        ASSERT_EQ(png.w, c.w);
        ASSERT_EQ(png.h, c.h);
        EXPECT_TRUE(png.px == img.px) << c.w << " x " << c.h;
        EXPECT_TRUE(bmp.px == png.px) << c.w << " x " << c.h;
    }
    // The generator hands over cairo rows: a stride wider than the picture, the top byte unset.
    Image img = sample(50, 9, 99);
    std::vector<uint32_t> rows(64 * 9, 0xDEADBEEF);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 50; ++x) rows[size_t(y) * 64 + x] = img.at(x, y) & 0xFFFFFF;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(rows.data(), 50, 9, 64, bytes));
    EXPECT_TRUE(DecodePng(bytes.data(), bytes.size()).px == img.px);
}

TEST(PngPictures, DamagedFilesGiveNoPicture) {
    std::string dir = test::MakeTempDir();
    std::vector<uint8_t> bytes;
    Image img = sample(200, 60, 7);
    ASSERT_TRUE(EncodePng(img.px.data(), img.w, img.h, size_t(img.w), bytes));
    for (size_t keep : {size_t(0), size_t(8), size_t(30), bytes.size() / 2, bytes.size() - 13}) {
        EXPECT_FALSE(DecodePng(bytes.data(), keep).valid()) << keep;
        ASSERT_TRUE(WriteFileAtomically(dir + "cut.png", bytes.data(), keep));
        EXPECT_FALSE(ReadPicture(dir + "cut.png").valid()) << keep;
    }
    std::vector<uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x55;  // inside the compressed data: its checksum fails
    EXPECT_FALSE(DecodePng(flipped.data(), flipped.size()).valid());
    EXPECT_FALSE(ReadPicture(dir + "missing.png").valid());
    EXPECT_FALSE(ReadPicture(dir).valid());
}

TEST(PictureStore, FindsTheFileBesideTheNameAndReusesFreedHandles) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(WritePng(dir + "baseI.png", sample(30, 20, 3)));
    ASSERT_TRUE(WriteBmp(dir + "oldI.bmp", sample(10, 5, 4)));
    PictureStore store;
    PictureRecord a, b, missing;
    a.FileName = dir + "baseI.";  // as the page files name them
    b.FileName = dir + "oldI";
    missing.FileName = dir + "noneI.";
    ASSERT_TRUE(store.ALoad(a));
    ASSERT_TRUE(store.ALoad(b));
    EXPECT_FALSE(store.ALoad(missing));
    EXPECT_EQ(missing.Handle, -1);
    EXPECT_EQ(a.Width, 30);
    EXPECT_EQ(a.Height, 20);
    EXPECT_EQ(b.Width, 10);
    ASSERT_NE(a.Handle, b.Handle);
    ASSERT_NE(store.PictureOf(a.Handle), nullptr);
    EXPECT_TRUE(store.PictureOf(a.Handle)->px == sample(30, 20, 3).px);
    store.AClose(a.Handle);
    EXPECT_EQ(store.PictureOf(a.Handle), nullptr);
    EXPECT_EQ(store.PictureOf(-1), nullptr);
    EXPECT_EQ(store.PictureOf(99), nullptr);
    PictureRecord again;
    again.FileName = dir + "baseI.png";
    ASSERT_TRUE(store.ALoad(again));
    EXPECT_EQ(again.Handle, a.Handle);
}

}  // namespace
}  // namespace nubo

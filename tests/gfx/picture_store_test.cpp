// Pictures stored packed (and as PNG): every pixel the skin generator can draw comes back as it
// was, as from the BMP of the same pixels; damage gives no picture; the store finds a page file's
// name without extension and keeps handles apart.
#include <gtest/gtest.h>

#include <random>

#include "engine/gfx/picture_store.h"
#include "engine/gfx/picture_file.h"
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

// Both compressed forms, the way the skin generator writes them.
struct Format {
    const char* name;
    bool (*encode)(const uint32_t*, int, int, size_t, std::vector<uint8_t>&);
    Image (*decode)(const uint8_t*, size_t);
};
const Format kFormats[] = {{"packed", EncodePacked, DecodePacked}, {"png", EncodePng, DecodePng}};

TEST(CompressedPictures, DecodeToTheSamePixelsAsTheBmpOfThem) {
    std::string dir = test::MakeTempDir();
    struct Case { int w, h; } cases[] = {{1, 1}, {3, 7}, {640, 37}, {1281, 19}};
    for (const Format& f : kFormats) {
        uint32_t seed = 1;
        for (Case c : cases) {
            Image img = sample(c.w, c.h, seed++);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(f.encode(img.px.data(), img.w, img.h, size_t(img.w), bytes)) << f.name;
            ASSERT_TRUE(WriteFileAtomically(dir + "p", bytes.data(), bytes.size()));
            ASSERT_TRUE(WriteBmp(dir + "p.bmp", img));
            Image back = ReadPicture(dir + "p"), bmp = ReadPicture(dir + "p.bmp");
            ASSERT_EQ(back.w, c.w) << f.name;
            ASSERT_EQ(back.h, c.h) << f.name;
            EXPECT_TRUE(back.px == img.px) << f.name << " " << c.w << " x " << c.h;
            EXPECT_TRUE(bmp.px == back.px) << f.name << " " << c.w << " x " << c.h;
        }
        // The generator hands over cairo rows: a stride wider than the picture, the top byte unset.
        Image img = sample(50, 9, 99);
        std::vector<uint32_t> rows(64 * 9, 0xDEADBEEF);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 50; ++x) rows[size_t(y) * 64 + x] = img.at(x, y) & 0xFFFFFF;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(f.encode(rows.data(), 50, 9, 64, bytes));
        EXPECT_TRUE(f.decode(bytes.data(), bytes.size()).px == img.px) << f.name;
    }
}

TEST(CompressedPictures, DamagedFilesGiveNoPicture) {
    std::string dir = test::MakeTempDir();
    for (const Format& f : kFormats) {
        std::vector<uint8_t> bytes;
        Image img = sample(200, 60, 7);
        ASSERT_TRUE(f.encode(img.px.data(), img.w, img.h, size_t(img.w), bytes));
        for (size_t keep : {size_t(0), size_t(8), size_t(16), size_t(30), bytes.size() / 2, bytes.size() - 3}) {
            EXPECT_FALSE(f.decode(bytes.data(), keep).valid()) << f.name << " " << keep;
            ASSERT_TRUE(WriteFileAtomically(dir + "cut", bytes.data(), keep));
            EXPECT_FALSE(ReadPicture(dir + "cut").valid()) << f.name << " " << keep;
        }
        std::vector<uint8_t> flipped = bytes;
        flipped[bytes.size() / 2] ^= 0x55;  // inside the compressed data: a checksum fails
        EXPECT_FALSE(f.decode(flipped.data(), flipped.size()).valid()) << f.name;
    }
    EXPECT_FALSE(ReadPicture(dir + "missing").valid());
    EXPECT_FALSE(ReadPicture(dir).valid());
}

TEST(PictureStore, FindsTheFileBesideTheNameAndReusesFreedHandles) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(WritePacked(dir + "baseI.npix", sample(30, 20, 3)));
    ASSERT_TRUE(WritePng(dir + "pngI.png", sample(8, 2, 5)));
    ASSERT_TRUE(WriteBmp(dir + "oldI.bmp", sample(10, 5, 4)));
    PictureStore store;
    PictureRecord a, b, png, missing;
    png.FileName = dir + "pngI.";
    ASSERT_TRUE(store.ALoad(png));
    EXPECT_TRUE(store.PictureOf(png.Handle)->px == sample(8, 2, 5).px);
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
    again.FileName = dir + "baseI.npix";
    ASSERT_TRUE(store.ALoad(again));
    EXPECT_EQ(again.Handle, a.Handle);
}

}  // namespace
}  // namespace nubo

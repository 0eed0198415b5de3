// Pictures: BMP files read row by row through a small buffer, pixel for pixel as decoded in memory,
// and large pixel buffers from their own mappings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/image.h"
#include "support/fakes.h"

namespace nubo {
namespace {

Image pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = 0xFF000000u | uint32_t(x * 7 + y * 13) << 8 | (uint32_t(y ^ x) & 0xFF);
    return img;
}

// A top-down 32-bit BMP, as some painting programs write them.
std::vector<uint8_t> topDown32(const Image& img) {
    std::vector<uint8_t> b(54 + size_t(img.w) * img.h * 4, 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
    b[0] = 'B';
    b[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(img.w));
    put32(22, uint32_t(-img.h));
    b[28] = 32;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) put32(54 + (size_t(y) * img.w + x) * 4, img.at(x, y));
    return b;
}

TEST(ReadBmp, ReadsRowByRowWhatTheDecoderSees) {
    std::string dir = test::MakeTempDir();
    // 24-bit bottom-up rows of 2100 bytes: the small buffer takes 124 of them at a time, so the
    // 301 rows arrive in three reads, the last one short.
    Image a = pattern(700, 301);
    ASSERT_TRUE(WriteBmp(dir + "a.bmp", a));
    Image back = ReadBmp(dir + "a.bmp");
    ASSERT_EQ(back.w, 700);
    ASSERT_EQ(back.h, 301);
    EXPECT_TRUE(back.px == a.px);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir + "a.bmp", bytes));
    EXPECT_TRUE(DecodeBmp(bytes.data(), bytes.size()).px == a.px);

    Image b = pattern(33, 5);
    std::vector<uint8_t> td = topDown32(b);
    ASSERT_TRUE(WriteFileAtomically(dir + "b.bmp", td.data(), td.size()));
    EXPECT_TRUE(ReadBmp(dir + "b.bmp").px == b.px);
    EXPECT_TRUE(DecodeBmp(td.data(), td.size()).px == b.px);
}

TEST(ReadBmp, DamageAndOddFilesGiveNoPicture) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(WriteBmp(dir + "a.bmp", pattern(40, 30)));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir + "a.bmp", bytes));
    for (size_t keep : {size_t(0), size_t(20), size_t(54), bytes.size() - 1}) {
        ASSERT_TRUE(WriteFileAtomically(dir + "cut.bmp", bytes.data(), keep));
        EXPECT_FALSE(ReadBmp(dir + "cut.bmp").valid()) << keep;
        EXPECT_FALSE(DecodeBmp(bytes.data(), keep).valid()) << keep;
    }
    EXPECT_FALSE(ReadBmp(dir + "missing.bmp").valid());
    EXPECT_FALSE(ReadBmp(dir).valid());  // a folder
    ASSERT_EQ(::mkfifo((dir + "fifo.bmp").c_str(), 0600), 0);
    EXPECT_FALSE(ReadBmp(dir + "fifo.bmp").valid());  // returns at once, no writer needed
}

TEST(BigBuffer, LargePicturesAreWholeAndAligned) {
    Image big(1280, 960, 0xFF123456u);  // 4.9 MB: a mapping of its own
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big.px.data()) % (uintptr_t(2) << 20), 0u);
    EXPECT_EQ(big.at(1279, 959), 0xFF123456u);
    Image copy = big;
    copy.at(0, 0) = 1;
    EXPECT_EQ(big.at(0, 0), 0xFF123456u);
    big = Image(3, 3);  // the mapping goes back, a heap buffer comes
    EXPECT_EQ(big.px.size(), 9u);
}

}  // namespace
}  // namespace nubo

// The picture sets as they ship (packed: Zstandard) against the same pixels as BMP and as PNG
// files: bytes on disk and the time to read and decode every picture of the 1280 x 960 set, warm
// from the page cache, all in one run. The BMP and PNG copies are written to a temporary folder.
//   build/bench/bench_picture_load [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/picture_file.h"
#include "platform/image.h"

namespace fs = std::filesystem;

// Times the given number of passes over every file and returns the middle one in sorted order (the
// upper of the two middles for an even count). A file that fails to decode is reported, but its
// attempt still counts in the time.
static double decodeAllMs(const std::vector<std::string>& files, int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (const std::string& f : files)
            if (!nubo::ReadPicture(f).valid()) std::fprintf(stderr, "unreadable: %s\n", f.c_str());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int main(int argc, char** argv) {
    // At least one round, even for a non-numeric or negative argument, so decodeAllMs always has a
    // time to pick.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string set = std::string(NUBO_TREE_DIR) + "/nubo/nubo/grafiki/";
    fs::path tmp = fs::temp_directory_path() / ("nubo-picture-bench-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::vector<std::string> packed, bmps, pngs;
    uintmax_t packedBytes = 0, bmpBytes = 0, pngBytes = 0;
    for (const auto& e : fs::directory_iterator(set)) {
        // Only packed pictures are taken. Each is decoded once here to write its BMP and PNG
        // copies under the same base name.
        if (e.path().extension() != nubo::kPackedExtension) continue;
        nubo::Image img = nubo::ReadPicture(e.path().string());
        std::string bmp = (tmp / e.path().filename().replace_extension(".bmp")).string();
        std::string png = (tmp / e.path().filename().replace_extension(".png")).string();
        // Any picture that cannot be decoded or written ends the run with status 1.
        if (!img.valid() || !nubo::WriteBmp(bmp, img) || !nubo::WritePng(png, img)) {
            std::fprintf(stderr, "cannot convert %s\n", e.path().c_str());
            return 1;
        }
        packed.push_back(e.path().string());
        bmps.push_back(bmp);
        pngs.push_back(png);
        packedBytes += fs::file_size(e.path());
        bmpBytes += fs::file_size(bmp);
        pngBytes += fs::file_size(png);
    }
    if (packed.empty()) {
        std::fprintf(stderr, "no pictures in %s (build the tree first)\n", set.c_str());
        return 1;
    }
    // All three formats are timed over the same pictures in the same order: BMP first, then PNG,
    // then packed.
    double bmpMs = decodeAllMs(bmps, rounds), pngMs = decodeAllMs(pngs, rounds), packedMs = decodeAllMs(packed, rounds);
    fs::remove_all(tmp);
    std::printf("%zu pictures of the 1280 x 960 set, read and decoded (median of %d)\n", packed.size(), rounds);
    std::printf("%-28s %8.2f MB %8.1f ms\n", "as BMP (before)", bmpBytes / 1e6, bmpMs);
    std::printf("%-28s %8.2f MB %8.1f ms\n", "as PNG (libpng)", pngBytes / 1e6, pngMs);
    std::printf("%-28s %8.2f MB %8.1f ms\n", "packed (shipped)", packedBytes / 1e6, packedMs);
    // Ratios below 1 mean the packed set is smaller or decodes faster than BMP; the first column
    // is size, the second is time.
    std::printf("%-28s %8.3f x  %8.2f x\n", "ratio packed / BMP", double(packedBytes) / double(bmpBytes), packedMs / bmpMs);
    std::printf("%-28s %8.3f x  %8.2f x\n", "ratio PNG / BMP", double(pngBytes) / double(bmpBytes), pngMs / bmpMs);
    return 0;
}

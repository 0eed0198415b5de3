// The picture sets as they ship (PNG) against the same pixels as BMP files: bytes on disk and the
// time to read and decode every picture of the 1280 x 960 set, warm from the page cache, both in
// one run. The BMP copies are written to a temporary folder first.
//   build/bench/bench_picture_load [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/png_file.h"
#include "platform/image.h"

namespace fs = std::filesystem;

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
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string set = std::string(NUBO_TREE_DIR) + "/nubo/nubo/grafiki/";
    fs::path tmp = fs::temp_directory_path() / ("nubo-picture-bench-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::vector<std::string> pngs, bmps;
    uintmax_t pngBytes = 0, bmpBytes = 0;
    for (const auto& e : fs::directory_iterator(set)) {
        if (e.path().extension() != ".png") continue;
        nubo::Image img = nubo::ReadPicture(e.path().string());
        std::string bmp = (tmp / e.path().filename().replace_extension(".bmp")).string();
        if (!img.valid() || !nubo::WriteBmp(bmp, img)) {
            std::fprintf(stderr, "cannot convert %s\n", e.path().c_str());
            return 1;
        }
        pngs.push_back(e.path().string());
        bmps.push_back(bmp);
        pngBytes += fs::file_size(e.path());
        bmpBytes += fs::file_size(bmp);
    }
    if (pngs.empty()) {
        std::fprintf(stderr, "no pictures in %s (build the tree first)\n", set.c_str());
        return 1;
    }
    double bmpMs = decodeAllMs(bmps, rounds), pngMs = decodeAllMs(pngs, rounds);
    fs::remove_all(tmp);
    std::printf("%zu pictures of the 1280 x 960 set\n", pngs.size());
    std::printf("%-36s %10.2f MB  %8.1f ms to read and decode all (median of %d)\n", "as BMP", bmpBytes / 1e6, bmpMs, rounds);
    std::printf("%-36s %10.2f MB  %8.1f ms\n", "as PNG (shipped)", pngBytes / 1e6, pngMs);
    std::printf("%-36s %10.3f x size  %8.2f x time\n", "ratio PNG / BMP", double(pngBytes) / double(bmpBytes), pngMs / bmpMs);
    return 0;
}

// libFuzzer target: any bytes as one of the page description files. The first byte picks the file
// (pkonst, seiten, a k file, fonts); the shipped pkonst names the objects for the others.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "screen/page_reader.h"

namespace {

struct Base {
    std::string pkonst;
    nubo::PageReaderHooks hooks;
    Base() {
        nubo::ReadTextFile(NUBO_DATA_DIR "/pkonst", pkonst);
        hooks.Message = [](const std::string&, const std::string&, bool) {};
        hooks.LoadPicture = [](const std::string&) { return 1; };
        hooks.IntroKey = [](const std::string&, int, int, const int*) {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Base base;
    if (size < 1) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto s = std::make_unique<nubo::Screen>();
    switch (data[0] % 4) {
        case 0:
            nubo::ReadPkonst(text, *s, base.hooks);
            nubo::DeriveMetrics(*s, 2, 960, 40);
            break;
        case 1:
            nubo::ReadPkonst(base.pkonst, *s, base.hooks);
            nubo::SzenenEinlesen(text, *s, 0, 0, base.hooks);
            break;
        case 2:
            nubo::ReadPkonst(base.pkonst, *s, base.hooks);
            nubo::ReadKFile(text, "k_1280", *s, 40, base.hooks);
            nubo::DeriveMetrics(*s, 2, 960, 40);
            break;
        default:
            nubo::ReadPkonst(base.pkonst, *s, base.hooks);
            nubo::ReadFonts(text, *s, base.hooks);
            break;
    }
    return 0;
}

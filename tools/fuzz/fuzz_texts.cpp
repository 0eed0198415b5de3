// libFuzzer target: any bytes as the text table "d2inf" and the language file. The input is split
// at the first NUL: before it d2inf, after it the language file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "program/screen_state.h"
#include "program/texts.h"
#include "screen/page_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    std::string d2inf = cut == std::string::npos ? all : all.substr(0, cut);
    std::string language = cut == std::string::npos ? all : all.substr(cut + 1);
    auto texts = std::make_unique<std::array<std::string, nubo::kTextCount>>();
    nubo::ApplyLanguageFile(language, nubo::ParseTextNumbers(d2inf), *texts);
    auto s = std::make_unique<nubo::Screen>();
    nubo::ApplyPageTexts(nubo::LanguageEntries(language), *s);
    return 0;
}

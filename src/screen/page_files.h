#pragma once
// Reading the page description files at start (Laden) and the picture cache.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void Laden(Program& p);  // load: fonts, pkonst, seiten, language-file texts, k file, metrics
// The picture-cache index of PictureDir & name & PictureSetLetter, loading it on first use.
int LadepublicBild(Program& p, const std::string& name);

}  // namespace nubo

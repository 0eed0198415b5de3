#pragma once
// Studio results: the processed sound of a studio kept as a user sample.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

// Makes a result of the studio named by mode ("effekt": the effects studio in EFFECSAV; "time"
// or any other word but "hyper" and "record": the time-stretch sample stretched, in TIMESAV) in
// its result folder and enters it as a user sample of the source's group. The new sample's
// number; 0 when there was nothing to keep (no sample chosen, another studio's result); -1 when
// writing or entering it failed, which the user has been told. The caller rebuilds the
// browser's lists.
int TimeEffektSave(Program& p, std::string_view mode);

// The result's file name prefix: the first five characters of the mix name when it is longer
// than two, else the result word; only characters that keep the file inside its folder.
std::string ResultPrefix(const std::string& mixName, const std::string& word);

}  // namespace nubo

#pragma once
// Studio results: the processed sound of a studio kept as a user sample.
#include <string>
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

// Makes a result of the studio named by kind (Effekt: the effects studio in EFFECSAV; Time: the
// time-stretch sample stretched, in TIMESAV) in its result folder and enters it as a user sample of the source's group. The new sample's
// number; 0 when there was nothing to keep (no sample chosen, another studio's result); -1 when
// writing or entering it failed, which the user has been told. The caller rebuilds the
// browser's lists.
// Record only names a take: the file in RECSAV and the names go to the pending result
// (Studios::Rec; Path "" when all 1200 names are taken), entered when the take ends; returns 0.
int TimeEffektSave(Program& p, ResultKind kind);

// User samples recorded from the input go to "My Sounds".
constexpr int kRecordGroup = 10;

// The result's file name prefix: the first five characters of the mix name when it is longer
// than two, else the result word; only characters that keep the file inside its folder.
std::string ResultPrefix(const std::string& mixName, const std::string& word);

}  // namespace nubo

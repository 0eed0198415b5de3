#pragma once
// The arrangement view: tracks, bar ruler, scrolling, sample blocks.
namespace nubo {

struct Program;

void InitSampleBlocks(Program& p);   // the graphics library's block surface and textures
void ResetView(Program& p);          // FirstVisibleBar, RedBar and play positions to their start
void RedrawBarDisplay(Program& p);   // the bar ruler

}  // namespace nubo

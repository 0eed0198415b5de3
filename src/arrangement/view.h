#pragma once
// The arrangement view: tracks, bar ruler, scrolling, sample blocks.
namespace nubo {

struct Program;

void InitSampleBlocks(Program& p);   // the graphics library's block surface and textures
void ResetView(Program& p);          // FirstVisibleBar, RedBar and play positions to their start
void RedrawBarDisplay(Program& p);   // the bar ruler
void SetFirstVisibleBar(Program& p, int bar);  // scroll the view there and redraw it
void DrawRulerColumn(Program& p, int column, bool highlighted);  // a bar number of the ruler
void UpdateRuler(Program& p);  // clamp the scroll position, redraw the ruler
void ZSpuren(Program& p);  // redraw the dirty tracks
void TaktAufNull(Program& p);  // back to bar 1
void AnpasseLpos(Program& p);  // scroll so that the red bar is visible

}  // namespace nubo

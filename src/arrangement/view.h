#pragma once
// The arrangement view: tracks, bar ruler, scrolling, sample blocks.
namespace nubo {

struct Program;
struct Image;

void InitSampleBlocks(Program& p);   // the graphics library's block surface and textures
void ResetView(Program& p);          // FirstVisibleBar, RedBar and play positions to their start
void RedrawBarDisplay(Program& p);   // the bar ruler
void SetFirstVisibleBar(Program& p, int bar);  // scroll the view there and redraw it
void TaktAufNull(Program& p);  // back to bar 1
void AnpasseLpos(Program& p);  // scroll so that the red bar is visible

// Called by the screen; their behaviour comes with the arrangement view.
void SetupArrangementView(Program& p, int areaObject);  // the view geometry of a scene (P_ARRANGE or P_TSDROP)
void ZSpuren(Program& p);                               // redraw the dirty tracks
void AlleSpurenNeu(Program& p);                         // mark tracks 0..15 dirty
void UpdateRuler(Program& p);                           // clamp the scroll position, redraw bar numbers
void DrawRulerColumn(Program& p, int column, bool plain);
int TaktKlick(Program& p, int button, int shift, int x, int y);
bool RulerArrowOrColumnPressed(Program& p);             // the last press hit the bar row
void RulerDoubleClick(Program& p);                      // scroll by the double-clicked column

void SetHScroll(Program& p);                               // the horizontal slider from FirstVisibleBar
// Loop range from a rubber band over the ruler (layout coordinates).
void SelTa(Program& p, int shift, int x, int y, int width, int height);

}  // namespace nubo

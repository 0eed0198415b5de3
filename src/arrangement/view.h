#pragma once
// The arrangement view: tracks, bar ruler, scrolling, sample blocks.
namespace nubo {

struct Program;
struct Image;

void InitSampleBlocks(Program& p);   // the graphics library's block surface and textures
void ResetView(Program& p);          // FirstVisibleBar, RedBar and play positions to their start
void RedrawBarDisplay(Program& p);   // the bar ruler
void SetFirstVisibleBar(Program& p, int bar);  // scroll the view there and redraw it
// Back to bar 1: TaktAufNull moves the view and the red bar; the caller restarts a playing song
// from there (RotPlayRestart) and then draws the ruler and tracks (TaktAufNullShown).
void TaktAufNull(Program& p);
void TaktAufNullShown(Program& p);
void AnpasseLpos(Program& p);  // scroll so that the red bar is visible

// Called by the screen; their behaviour comes with the arrangement view.
void SetupArrangementView(Program& p, int areaObject);  // the view geometry of a scene (P_ARRANGE or P_TSDROP)
void ZSpuren(Program& p);                               // redraw the dirty tracks
void AlleSpurenNeu(Program& p);                         // mark tracks 0..15 dirty
void UpdateRuler(Program& p);                           // clamp the scroll position, redraw bar numbers
void DrawRulerColumn(Program& p, int column, bool plain);
// A press on the bar row: a column clears the loop range and becomes the start; 1 when the
// song plays and must restart from it, else 0.
int TaktKlick(Program& p, int button, int shift, int x, int y);
bool RulerArrowOrColumnPressed(Program& p);             // the last press hit the bar row
// A double click on a column scrolls to it and makes it the red bar: RulerDoubleClick returns the
// first visible bar before (-1: no column pressed); after the song's restart from the new red bar
// (RotPlayRestart) RulerDoubleClickShown draws the ruler and, when the view moved, the tracks.
int RulerDoubleClick(Program& p);
void RulerDoubleClickShown(Program& p, int firstBarBefore);

void SetHScroll(Program& p);                               // the horizontal slider from FirstVisibleBar
// Loop range from a rubber band over the ruler (layout coordinates). A playing loop restarts
// afterwards (the dispatcher, after the release).
void SelTa(Program& p, int shift, int x, int y, int width, int height);

}  // namespace nubo

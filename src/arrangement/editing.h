#pragma once
// Arrangement editing: dropping samples, selecting, moving and copying selections, erasing,
// cut, copy and paste through the clipboard file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nubo {

struct Program;

// The dragged block (and a dragged selection's frame) or the rubber band follow the pointer.
void FollowPointer(Program& p, int x, int y);
// The release of a sample dragged from the browser: onto a track, a group button or the bin.
void FinishBrowserDrag(Program& p, int shift);

// Move (move true) or copy the pressed sample, or the whole selection when it is selected, to
// targetTrack at targetTick (snapped to the sixteenth grid).
void MoveOrCopy(Program& p, int targetTrack, int targetTick, bool move);
// Select the placed samples a screen rectangle touches.
void SelectInBand(Program& p, int x1, int y1, int x2, int y2, bool clearFirst);
// Place a sample at a screen point: on the bar, or with fine on the sixteenth.
int DropSample(Program& p, int x, int y, int sample, bool fine);
// Remove the placed sample under a screen point (the eraser); true when one went.
bool EraseAt(Program& p, int x, int y);

// The clipboard file in the temporary folder.
bool WriteClipboard(Program& p, const std::string& name);
void CutSelection(Program& p, const std::string& name);
void PasteClipboard(Program& p, const std::string& name, int trackBase, int tickBase, bool deleteAfter);
void PasteClipboardBytes(Program& p, const uint8_t* data, size_t size, int trackBase, int tickBase);

// Screen to arrangement: tick under a screen x, row value under a screen y.
int TickAt(const Program& p, int x);
double RowAt(const Program& p, int y);

}  // namespace nubo

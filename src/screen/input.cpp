/*
 * Each platform input event goes to its handler through DispatchEvent. Once ShuttingDown is set,
 * every key, press, release and double click only calls RequestQuit. Keys are ignored until
 * ActivationComplete, and Escape or Alt+F4 then asks the quit question through EndeMeldung with
 * object 0.
 */
#include "screen/input.h"

#include "platform/vkeys.h"
#include "startup/program.h"
#include "startup/shutdown.h"
#include "startup/start_sequence.h"

namespace nubo {

void DispatchEvent(Program& p, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::MouseDown: FMouseDown(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::MouseMove: FMouseMove(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::MouseUp: FMouseUp(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::DblClick: Form_DblClick(p); break;
        case InputEvent::KeyDown: Form_KeyDown(p, e.key, e.shift); break;
        case InputEvent::KeyPress: Form_KeyPress(p, e.key); break;
        // During shutdown a close request repeats RequestQuit; otherwise it reaches EndeMeldung
        // with object 0.
        case InputEvent::Close:
            // The desktop's close request asks the quit question like Alt+F4.
            if (p.start.ShuttingDown) RequestQuit(p);
            else EndeMeldung(p, 0);
            break;
        case InputEvent::Raise: p.platform.RaiseWindow(); break;
        // An exposed window invalidates its whole picture, so all of it is drawn again.
        case InputEvent::Exposed: p.platform.Invalidate(p.platform.Picture().bounds()); break;
        default: break;
    }
}

void Form_KeyDown(Program& p, int key, int shift) {
    if (p.start.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    if (!p.start.ActivationComplete) return;
    if (key == vk::Escape || (key == vk::F4 && (shift & kAlt))) {
        EndeMeldung(p, 0);
        return;
    }
}

void Form_KeyPress(Program& p, int) {
    if (p.start.ShuttingDown) RequestQuit(p);
}

void FMouseDown(Program& p, int, int, int, int) {
    if (p.start.ShuttingDown) RequestQuit(p);
}

// Pointer moves do nothing here.
void FMouseMove(Program&, int, int, int, int) {}

void FMouseUp(Program& p, int, int, int, int) {
    if (p.start.ShuttingDown) RequestQuit(p);
}

void Form_DblClick(Program& p) {
    if (p.start.ShuttingDown) RequestQuit(p);
}

}  // namespace nubo

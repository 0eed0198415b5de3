#pragma once
// Everything the running program knows, reached explicitly: a test builds a Program, drives it
// and throws it away.
#include "engine/audio/audio_engine.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/picture_store.h"
#include "engine/ui/dialogs.h"
#include "platform/platform.h"
#include "program/arrangement_state.h"
#include "program/controls_state.h"
#include "program/library_state.h"
#include "program/mix_state.h"
#include "program/screen_state.h"
#include "program/startup_state.h"
#include "program/studios_state.h"
#include "program/text_ids.h"
#include "program/transport_state.h"

namespace nubo {

struct Program {
    Program(Platform& platform, AudioEngine& engine, Graphics& gfx, Dialogs& dialogs)
        : platform(platform), engine(engine), gfx(gfx), dialogs(dialogs) {
        start.Texts[M_TITLE] = "Nubo";  // the product title, before any text file is read
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Platform& platform;
    AudioEngine& engine;
    Graphics& gfx;
    Dialogs& dialogs;
    PictureStore pictures;    // decoded pictures by handle

    Startup start;            // directories, texts, layout, flags
    Screen screen;            // objects, scenes, fades
    Library library;          // sample table, archives, sort lists
    Arrangement arrangement;  // tracks, editing state, view
    Transport transport;      // playing, red bar, loop range
    MixState mix;             // mix settings and the current mix file
    Controls controls;        // sliders, LED matrix, keyboard, sample editor
    Studios studios;          // effects, hyper generator, time stretch, recording

    const std::string& Text(int n) const {
        static const std::string none;
        return n >= 0 && n < kTextCount ? start.Texts[size_t(n)] : none;
    }
};

}  // namespace nubo

/*
 * Asks a yes/no question in SDL's message box, with Return choosing yes and Escape no; a box SDL
 * cannot show gives -1, and any answer but yes, closing the box included, gives 0.
 */
#include "platform/sdl/native_question.h"

#include <SDL.h>

namespace nubo {

int AskYesNoNatively(const std::string& title, const std::string& text, const std::string& yes,
                     const std::string& no) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_WARNING;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return -1;
    return chosen == 1 ? 1 : 0;
}

}  // namespace nubo

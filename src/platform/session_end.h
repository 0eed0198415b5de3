#pragma once
// The end of the desktop session: SIGTERM and SIGHUP (logout, shutdown, kill) and SIGINT from a
// terminal. The handler only notes the signal; the main loop and every modal wait ask for it.
namespace nubo {

void WatchSessionEnd();    // installs the handlers (once, before the window opens)
bool SessionEnding();      // a signal arrived
void ResetSessionEnd();    // tests

}  // namespace nubo

// Closes the program's windows when it is asked to stop (SIGTERM, SIGINT, SIGHUP: shutdown,
// logout, kill, Ctrl-C in a terminal), so the settings are saved as at any other close. A close
// that the window refuses (a device command is running) is refused here too; a second signal
// then stops the program at once.
#pragma once

namespace pellam {

// Call once the application object exists; the windows close from its event loop.
void CloseWindowsOnStopSignals();

}  // namespace pellam

// Ends the program as the user would when the system asks it to stop: SIGTERM, SIGINT and SIGHUP
// (shutdown, logout, kill, Ctrl-C in a terminal) on POSIX systems, the end of the session
// (WM_QUERYENDSESSION, WM_ENDSESSION) and the installer's close request on Windows. WM_CLOSE is
// an ordinary close of the window.
#pragma once

#include <QObject>
#include <QPointer>

namespace pellam {

class TMainForm;

class StopRequests : public QObject {
public:
    // Catches the requests from now on, so none is lost while the window is being made.
    StopRequests();
    ~StopRequests() override;

    // A request that came before the window stops it at once: it is closed, never shown.
    void attach(TMainForm& window);
    // A request came: before the window exists, the program is to end without opening it.
    bool requested() const { return requested_; }

    // On the event loop: the window stops as it does for the user; before it exists, any message
    // box goes as by Esc. `sessionEnding`: Windows ends the process as soon as the request is
    // answered, so this makes sure the settings are saved before it returns. A running command
    // has this call nested in its own event processing and can only unwind once it returns: it
    // is cancelled, and releases the programmer itself as it ends, never while a transfer is
    // under way.
    void stopRequested(bool sessionEnding);

private:
    QPointer<TMainForm> window_;
    bool requested_ = false;
};

}  // namespace pellam

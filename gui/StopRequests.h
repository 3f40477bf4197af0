// Ends the program as the user would when the system asks it to stop: SIGTERM, SIGINT and SIGHUP
// (shutdown, logout, kill, Ctrl-C in a terminal) on POSIX systems, the end of the session
// (WM_QUERYENDSESSION, WM_ENDSESSION) on Windows. WM_CLOSE is an ordinary close of the window.
#pragma once

#include <QObject>
#include <QPointer>

namespace pellam {

class TMainForm;

class StopRequests : public QObject {
public:
    // Catches the requests from now on, so none is lost while the window is being made; one that
    // comes before `attach` waits for the window.
    StopRequests();
    ~StopRequests() override;

    void attach(TMainForm& window);

    // On the event loop: the window stops as it does for the user. `sessionEnding`: Windows ends
    // the process as soon as the request is answered, so this waits for the window and makes sure
    // the settings are saved before it returns.
    void stopRequested(bool sessionEnding);

private:
    QPointer<TMainForm> window_;
    bool pending_ = false;
};

}  // namespace pellam

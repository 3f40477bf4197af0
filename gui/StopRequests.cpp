#include "StopRequests.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "MainFrm.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QWinEventNotifier>
#else
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#endif

namespace pellam {

namespace {

StopRequests* receiver = nullptr;

#ifdef Q_OS_WIN

// Every top-level window gets the session messages; the first WM_ENDSESSION stops the program.
class SessionEndFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE;  // nothing is lost: the window saves the settings as it closes
            return true;
        }
        if (msg->message == WM_ENDSESSION) {
            if (msg->wParam != FALSE && !ended_ && receiver) {
                ended_ = true;
                receiver->stopRequested(true);
            }
            *result = 0;
            return true;
        }
        return false;
    }

private:
    bool ended_ = false;
};

// The installer and the uninstaller see a running program by its mutex and ask it to close
// through the event, as the end of a session would, so the settings are saved and nothing asks.
constexpr wchar_t kRunningMutex[] = L"PellamUSB-Running";
constexpr wchar_t kCloseEvent[] = L"PellamUSB-Close";

void CatchRequests(QObject& parent) {
    static SessionEndFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    // Both are held for the whole run; Windows lets go of them when the process ends.
    CreateMutexW(nullptr, FALSE, kRunningMutex);
    HANDLE closeEvent = CreateEventW(nullptr, FALSE, FALSE, kCloseEvent);
    if (closeEvent == nullptr) {
        return;
    }
    auto* notifier = new QWinEventNotifier(closeEvent, &parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, [] {
        if (receiver) {
            receiver->stopRequested(false);
        }
    });
}

void ReleaseRequests() {}

#else

// A signal handler may only do async-signal-safe work: it writes one byte, which the event loop
// reads. A second signal takes the default action, so a program that cannot stop still ends.
int signalPipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnStopSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

void CatchRequests(QObject& parent) {
    if (pipe(signalPipe) != 0) {
        return;  // the signals keep their default action
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(signalPipe[0], &byte, 1);
        if (receiver) {
            receiver->stopRequested(false);
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kStopSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

void ReleaseRequests() {
    for (const int signalNumber : kStopSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
}

#endif

}  // namespace

StopRequests::StopRequests() {
    receiver = this;
    CatchRequests(*this);
}

StopRequests::~StopRequests() {
    ReleaseRequests();
    receiver = nullptr;
}

void StopRequests::attach(TMainForm& window) {
    window_ = &window;
    if (requested_) {
        window.stop();
    }
}

void StopRequests::stopRequested(bool sessionEnding) {
    requested_ = true;
    if (!window_) {
        TMainForm::DismissDialogs();
        return;
    }
    window_->stop();
    if (!sessionEnding) {
        return;
    }
    if (window_->commandRunning()) {
        window_->storeSettings();  // the release waits for the command to unwind
        return;
    }
    const QDeadlineTimer deadline(TMainForm::kStopMilliseconds);
    while (window_ && window_->isVisible() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (window_) {
        window_->FormDestroy();
    }
}

}  // namespace pellam

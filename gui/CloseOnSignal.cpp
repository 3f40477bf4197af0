#include "CloseOnSignal.h"

#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

namespace pellam {

namespace {

// A signal handler may only do async-signal-safe work: it writes one byte, which the event loop
// reads. A second signal takes the default action, so a program that cannot close still stops.
int signalPipe[2] = {-1, -1};

void OnStopSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

void CloseWindowsOnStopSignals() {
    if (pipe(signalPipe) != 0) {
        return;  // the signals keep their default action
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(signalPipe[0], &byte, 1);
        QApplication::closeAllWindows();
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace pellam

#include "console_interface.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace pellam {

std::atomic<bool> gInterrupted = false;

namespace {

std::mutex gOutputMutex;  // units of a gang share standard error

extern "C" void OnInterrupt(int) {
    gInterrupted = true;
}

constexpr int kBarWidth = 30;

}  // namespace

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
#ifndef _WIN32
    // A Ctrl-C held back by a signal mask inherited from the parent arrives now, not never.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
#endif
}

ConsoleInterface::ConsoleInterface(ConsoleOptions options, const MessageTexts& texts)
    : options_(std::move(options)), texts_(texts) {}

void ConsoleInterface::Print(std::FILE* stream, const std::string& text) {
    std::lock_guard lock(gOutputMutex);
    if (options_.unitLabel.empty()) {
        std::fprintf(stream, "%s\n", text.c_str());
    } else {
        std::fprintf(stream, "%s: %s\n", options_.unitLabel.c_str(), text.c_str());
    }
}

// --quiet drops what only says that all went well; failures are always told.
bool ConsoleInterface::Silenced(const std::string& text) const {
    return options_.quiet && (text == texts_.MessageText(kDataCompareOk) ||
                              text == texts_.MessageText(kNoErrorFound));
}

void ConsoleInterface::ShowMessage(const std::string& text) {
    if (text != lastStatus_ && !Silenced(text)) {  // a text shown in both places is printed once
        Print(stderr, text);
    }
    lastStatus_.clear();
}

void ConsoleInterface::SetStatusText(const std::string& text) {
    lastStatus_ = text;
    // An interrupted run ends with that text once, not once per unit.
    if (!text.empty() && !Silenced(text) && text != texts_.MessageText(kAborted)) {
        Print(stderr, text);
    }
}

void ConsoleInterface::ProgressCaption(const std::string& text) {
    caption_ = text;
}

void ConsoleInterface::ProgressBegin(int first, int last) {
    first_ = first;
    last_ = last;
    drawnPercent_ = -1;
    ProgressStep(first);
}

void ConsoleInterface::ProgressStep(int position) {
    if (gInterrupted && cancelRequested_) {
        *cancelRequested_ = true;
    }
    if (options_.progressBar && !options_.quiet) {
        DrawBar(position);
    }
}

void ConsoleInterface::DrawBar(int position) {
    long long span = static_cast<long long>(last_) - first_;
    long long done = static_cast<long long>(position) - first_;
    int percent = span <= 0 ? 0 : static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL));
    if (percent == drawnPercent_) {
        return;
    }
    drawnPercent_ = percent;
    int filled = percent * kBarWidth / 100;
    std::string line = options_.unitLabel.empty() ? "" : options_.unitLabel + ": ";
    line += caption_ + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') +
            "] " + std::to_string(percent) + "%";
    std::lock_guard lock(gOutputMutex);
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    barLength_ = static_cast<int>(line.size());
}

void ConsoleInterface::ProgressEnd() {
    if (options_.progressBar && !options_.quiet && drawnPercent_ >= 0) {
        std::lock_guard lock(gOutputMutex);
        std::fprintf(stderr, "\r%*s\r", barLength_, "");
        std::fflush(stderr);
    }
}

bool ConsoleInterface::ConfirmMismatch(int address, int bufferByte, int chipByte) {
    ++differences_;
    if (options_.maxDifferences < 0 || differences_ <= options_.maxDifferences) {
        Print(stdout, texts_.MismatchText(address, bufferByte, chipByte));  // the verify's result
    }
    return true;  // never interactive: the compare runs on and every difference is counted
}

}  // namespace pellam

#include "console_interface.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

namespace pellam {

std::atomic<bool> gInterrupted = false;

namespace {

extern "C" void OnInterrupt(int) {
    gInterrupted = true;
}

constexpr int kBarWidth = 30;

}  // namespace

// UTF-8 bytes reach a Windows console as mojibake through the C runtime, whatever its code page:
// a console gets the text as UTF-16. Files and pipes keep the UTF-8 bytes.
void WriteText(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (!text.empty() && console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        const int size = static_cast<int>(text.size());
        std::wstring wide(static_cast<std::size_t>(size), L'\0');  // never more units than bytes
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size)));
        std::fflush(stream);  // what went before through the stream comes first
        DWORD written = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

void Printer::line(std::FILE* stream, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (stream == stdout && standardOutputKept_) {
        return;
    }
    eraseBarLocked();
    WriteText(stream, text);
    std::fputc('\n', stream);
}

void Printer::bar(std::string_view row) {
    std::lock_guard lock(mutex_);
    std::fputc('\r', stderr);
    WriteText(stderr, row);
    // A shorter row than the last leaves none of the last one's end behind.
    if (row.size() < barLength_) {
        std::fprintf(stderr, "%*s", static_cast<int>(barLength_ - row.size()), "");
    }
    std::fflush(stderr);
    barLength_ = std::max(barLength_, row.size());
}

void Printer::eraseBar() {
    std::lock_guard lock(mutex_);
    eraseBarLocked();
}

void Printer::eraseBarLocked() {
    if (barLength_ > 0) {
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(barLength_), "");
        std::fflush(stderr);
        barLength_ = 0;
    }
}

Printer& consolePrinter() {
    static Printer printer;
    return printer;
}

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
    consolePrinter().line(stream,
                          options_.unitLabel.empty() ? text : options_.unitLabel + ": " + text);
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
    consolePrinter().bar(line);
}

void ConsoleInterface::ProgressEnd() {
    if (options_.progressBar && !options_.quiet && drawnPercent_ >= 0) {
        consolePrinter().eraseBar();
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

// The front end of pellam-cli: messages on standard error, a progress bar while a terminal is
// attached, differences listed on standard output instead of asked about, Ctrl-C as the
// progress dialog's Cancel.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

// Set by the Ctrl-C handler; every running operation cancels at its next progress step.
extern std::atomic<bool> gInterrupted;
void InstallInterruptHandler();

// `text`, UTF-8, on `stream` as is, or as UTF-16 where the stream is a Windows console.
void WriteText(std::FILE* stream, std::string_view text);

// Every line pellam-cli prints goes through the one printer, under one lock, so the lines of units
// running at once never mix, and a progress bar is blanked before a line lands on its row.
class Printer {
public:
    // The text and a line end, on `stream` (stdout or stderr); nothing on stdout once the
    // standard output is kept for a document of its own.
    void line(std::FILE* stream, std::string_view text);
    void keepStandardOutput() { standardOutputKept_ = true; }
    // The bar's row drawn again on standard error.
    void bar(std::string_view row);
    void eraseBar();

private:
    void eraseBarLocked();

    std::mutex mutex_;
    std::size_t barLength_ = 0;  // bytes of the bar on screen, to blank it
    bool standardOutputKept_ = false;
};

Printer& consolePrinter();

struct ConsoleOptions {
    bool quiet = false;
    bool progressBar = false;
    int maxDifferences = -1;  // -1: list them all
    std::string unitLabel;    // prefixes every line when several units run at once
};

class ConsoleInterface final : public UserInterface {
public:
    ConsoleInterface(ConsoleOptions options, const MessageTexts& texts);

    // The flag Ctrl-C sets, once the session that owns it exists.
    void SetCancelFlag(std::atomic<bool>& cancelRequested) { cancelRequested_ = &cancelRequested; }

    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void ProgressCaption(const std::string& text) override;
    void ProgressBegin(int first, int last) override;
    void ProgressStep(int position) override;
    void ProgressEnd() override;
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override;
    void DisableDeviceCommands() override {}
    void EnableDeviceCommands() override {}
    void RefreshView() override {}

    int differences() const { return differences_; }

private:
    void Print(std::FILE* stream, const std::string& text);
    bool Silenced(const std::string& text) const;
    void DrawBar(int position);

    ConsoleOptions options_;
    const MessageTexts& texts_;
    std::atomic<bool>* cancelRequested_ = nullptr;
    std::string caption_;
    std::string lastStatus_;
    int first_ = 0;
    int last_ = 0;
    int drawnPercent_ = -1;
    int differences_ = 0;
};

}  // namespace pellam

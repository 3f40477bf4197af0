// What the core asks of a front end (the Qt program, the CLI, tests). The same chip operation
// runs under each of them through these two small interfaces.
#pragma once

#include <string>

namespace pellam {

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual void ShowMessage(const std::string& text) = 0;  // a message box
    virtual void SetStatusText(const std::string& text) = 0;

    // The progress dialog. Chip operations call these only when asked to show progress;
    // ProgressBegin and ProgressStep are where a front end lets pending input run.
    virtual void ProgressCaption(const std::string& text) = 0;
    virtual void ProgressBegin(int first, int last) = 0;
    virtual void ProgressStep(int position) = 0;
    virtual void ProgressEnd() = 0;

    // The compare-error dialog: true to go on, false to abort the compare.
    virtual bool ConfirmMismatch(int address, int bufferByte, int chipByte) = 0;

    // Around a device command: everything that could disturb it is switched off.
    virtual void DisableDeviceCommands() = 0;
    virtual void EnableDeviceCommands() = 0;
    // The data buffer may have changed: show it again.
    virtual void RefreshView() = 0;
};

// A front end that shows nothing and answers every difference with "go on": for rounds whose
// units report through their host, and for benches.
class SilentInterface final : public UserInterface {
public:
    void ShowMessage(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ProgressCaption(const std::string&) override {}
    void ProgressBegin(int, int) override {}
    void ProgressStep(int) override {}
    void ProgressEnd() override {}
    bool ConfirmMismatch(int, int, int) override { return true; }
    void DisableDeviceCommands() override {}
    void EnableDeviceCommands() override {}
    void RefreshView() override {}
};

// The choices a front end holds in its controls, read at the moment an operation needs them.
class Selection {
public:
    virtual ~Selection() = default;
    virtual int ChipRow() const = 0;
    virtual int ProgrammerIndex() const = 0;  // -1: none selected
    virtual int VoltageRow() const = 0;       // -1: none chosen
    virtual bool SixteenBitMode() const = 0;
};

}  // namespace pellam

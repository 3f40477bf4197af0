// The ports of a front end as tests hold them: a user interface that records everything the
// core showed, and control choices the test sets directly.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "ui/ports.h"

namespace pellam::testing {

class RecordingInterface final : public UserInterface {
public:
    struct Mismatch {
        int address;
        int bufferByte;
        int chipByte;
    };

    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        events.push_back("message: " + text);
    }
    void SetStatusText(const std::string& text) override {
        statusTexts.push_back(text);
        events.push_back("status: " + text);
    }
    void ProgressCaption(const std::string& text) override { captions.push_back(text); }
    void ProgressBegin(int first, int last) override { ranges.push_back({first, last}); }
    void ProgressStep(int position) override {
        steps.push_back(position);
        if (onStep) {
            onStep(position);
        }
    }
    void ProgressEnd() override { ++progressEnds; }
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override {
        mismatches.push_back({address, bufferByte, chipByte});
        return answerMismatch ? answerMismatch(static_cast<int>(mismatches.size())) : true;
    }
    void DisableDeviceCommands() override { ++disables; }
    void EnableDeviceCommands() override { ++enables; }
    void RefreshView() override { ++refreshes; }

    // The last status text, "" when none was set.
    std::string Status() const { return statusTexts.empty() ? "" : statusTexts.back(); }

    // Runs inside ProgressStep, where a real front end lets the user's input run.
    std::function<void(int position)> onStep;
    // The answer to the n-th difference (1 based); every difference is passed over without it.
    std::function<bool(int n)> answerMismatch;

    // Messages and status texts in the order they came: "message: <text>", "status: <text>".
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<std::string> statusTexts;
    std::vector<std::string> captions;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> steps;
    std::vector<Mismatch> mismatches;
    int progressEnds = 0;
    int disables = 0;
    int enables = 0;
    int refreshes = 0;
};

class FixedSelection final : public Selection {
public:
    int ChipRow() const override { return chipRow; }
    int ProgrammerIndex() const override { return programmerIndex; }
    int VoltageRow() const override { return voltageRow; }
    bool SixteenBitMode() const override { return false; }

    int chipRow = kDefaultChipRow;
    int programmerIndex = 0;
    int voltageRow = -1;
};

}  // namespace pellam::testing

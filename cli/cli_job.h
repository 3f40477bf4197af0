// What a device command of pellam-cli is made of: the choices shared by all its units, each
// unit's part, and how its results are printed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "chip_functions.h"
#include "chips/device_commands.h"
#include "cli_options.h"
#include "data/data_buffer.h"
#include "exit_codes.h"
#include "host_driver.h"
#include "link/device_list.h"
#include "serial_numbers.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

class CliSelection final : public Selection {
public:
    CliSelection(int chipRow, int programmerIndex, int voltageRow)
        : chipRow_(chipRow), programmerIndex_(programmerIndex), voltageRow_(voltageRow) {}
    int ChipRow() const override { return chipRow_; }
    int ProgrammerIndex() const override { return programmerIndex_; }
    int VoltageRow() const override { return voltageRow_; }
    // Odd addresses are refused as the "16Bit" setting does.
    bool SixteenBitMode() const override { return true; }

private:
    int chipRow_;
    int programmerIndex_;
    int voltageRow_;
};

// What every unit of a command shares: the parsed choices and the image. Set up before the units
// start, then read-only: each unit's thread gets it as const.
struct Job {
    Job(const CliOptions& options, MessageTexts texts, int chipRow, int voltageRow)
        : options(options), texts(std::move(texts)), chipRow(chipRow), voltageRow(voltageRow) {}

    const CliOptions& options;
    MessageTexts texts;
    int chipRow;
    int voltageRow;
    int start = 0;
    int length = 0;
    bool wholeChip = true;
    DataBuffer image;
    FunctionRequest function;
    std::optional<SerialPlan> serial;
};

// One unit of a command; the label prefixes its lines when several units run at once.
struct UnitJob {
    int index;
    std::string name;        // the unit's label, unique on the bench
    std::string label;       // its name when several units run at once, else empty
    std::string selector;    // the -p value that picks this unit and no other
    std::string outputFile;  // read only
    std::optional<std::uint64_t> serial;
};

// What one unit's command came to, for the log, the figures and the gang's table.
struct UnitReport {
    ExitCode code = kExitSuccess;
    TextId result = TextId::ResultOk;
    std::optional<int> pagesWritten;
    std::optional<std::uint32_t> imageCrc;
    std::optional<UnitFigures> figures;
    std::unique_ptr<DataBuffer> readImage;  // a read that finished, until its file is written
    std::string resultDetail;               // what the result text names, if anything
};

void PrintError(const std::string& text);
// Message 1 with the file, and on the next line what the system said about it.
void PrintWriteError(const MessageTexts& texts, const std::string& name, const Error& reason);
// The line for scripts, after the unit's name when several units run at once.
void PrintOutput(const UnitJob& unit, const std::string& output);
void PrintUnitError(const UnitJob& unit, const std::string& text);

bool TakesImage(CliCommand command);
bool WritesImage(CliCommand command);
// The range the command works on: the whole chip unless a range was given.
int RangeStart(const Job& job);
int RangeLength(const Job& job);

// The model's name ("BRASK-10") of a unit of the list; "" for no unit.
std::string ModelName(const DeviceList& programmers, int index);
// The modelled time of the unit's command, on the simulated bench only.
std::optional<double> WireMilliseconds(const UnitReport& report);

// The result words of the units' lines and, in English, of the log.
TextId ExitWord(ExitCode code);
std::string ResultText(const MessageTexts& texts, const UnitReport& report);

}  // namespace pellam

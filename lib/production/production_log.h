// The production log: one CSV line per unit and command, appended with a single write so that
// units running at once never mix their lines, and readable by any spreadsheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "production/round_output.h"
#include "ui/messages.h"

namespace pellam {

// This computer's name, as the log's station column gives it.
std::string StationName();

struct LogLine {
    std::string unit;
    std::string model;
    int index = 0;
    std::string chip;
    std::string command;
    std::string imageFile;
    std::optional<std::uint32_t> imageCrc;
    std::optional<std::uint64_t> serial;
    std::string result;
    int exitCode = 0;
    std::optional<int> pagesWritten;
    std::optional<double> wireMilliseconds;  // modelled on the simulated bench only
    std::string job;                         // the job file's name; empty outside a job
    std::string station = StationName();     // the computer's name
};

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
// The line's fields in log order, after the time, without the line break.
std::string CsvLine(const std::string& utcTime, const LogLine& line);
// Now, as "2026-12-16T07:05:09Z".
std::string UtcTimeNow();

// The log as a round's output: opened before any chip, a line for each unit.
class ProductionLog final : public RoundOutput {
public:
    explicit ProductionLog(std::string path) : path_(std::move(path)) {}
    ~ProductionLog() override;
    ProductionLog(const ProductionLog&) = delete;
    ProductionLog& operator=(const ProductionLog&) = delete;

    // Opens the file for appending and writes the header when it is new.
    Result<void, CodedError> Begin(const RoundSettings& settings) override;
    // One write of one line; a failure when it did not all reach the file.
    Result<void> Unit(const RoundSettings& settings, const UnitRecord& record) override;

private:
    Result<void> Open(const MessageTexts& texts);
    Result<void> WriteWhole(const std::string& text, const MessageTexts& texts);

    std::string path_;
    int descriptor_ = -1;
};

}  // namespace pellam

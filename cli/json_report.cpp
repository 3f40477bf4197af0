/*
 * Builds one JSON document in memory over a round and writes it at the end. The constructor fills
 * in the names from the command line, Prepared() puts the catalogue's chip name over the given
 * one, Unit() appends an object and raises a counter, and Finish() sets the exit code and prints.
 * They all change the same document in state_, so Finish() has to come last.
 */
#include "json_report.h"

#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "console_interface.h"
#include "production/production_job.h"

namespace pellam {

struct JsonReport::State {
    // The top-level keys exist from the start, so a command that ends early still prints the full
    // set, with null for what never became known. The ordered type keeps the keys in this order.
    nlohmann::ordered_json document = {{"command", nullptr},
                                       {"chip", nullptr},
                                       {"job", nullptr},
                                       {"units", nlohmann::ordered_json::array()},
                                       {"counts", {{"passed", 0}, {"failed", 0}}},
                                       {"exit_code", 0},
                                       {"error", nullptr}};
};

namespace {

template <typename T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

JsonReport::JsonReport(const std::string& command, const std::string& chip, const std::string& job)
    : state_(std::make_unique<State>()) {
    state_->document["command"] = command;
    if (!chip.empty()) {
        state_->document["chip"] = chip;
    }
    if (!job.empty()) {
        state_->document["job"] = job;
    }
}

// Defined here because unique_ptr needs the complete State to delete it, and the header just
// declares that type.
JsonReport::~JsonReport() = default;

void JsonReport::Prepared(const RoundSettings& settings) {
    state_->document["chip"] = std::string(ChipAt(settings.chipRow).name);
}

Result<void> JsonReport::Unit(const RoundSettings& settings, const UnitRecord& record) {
    const UnitReport& report = record.report;
    nlohmann::ordered_json first = nlohmann::ordered_json::array();
    for (const Difference& difference : report.firstDifferences) {
        first.push_back({{"address", difference.address},
                         {"image", difference.image},
                         {"chip", difference.chip}});
    }
    nlohmann::ordered_json error = nullptr;
    // A failed unit gives its last message, or the result text in the run's language when there is
    // none; a successful one keeps null.
    if (report.code != kExitSuccess) {
        error =
            report.lastMessage.empty() ? ResultText(settings.texts, report) : report.lastMessage;
    }
    state_->document["units"].push_back(nlohmann::ordered_json{
        {"name", record.unit.name},
        {"index", record.unit.index},
        {"result", ResultText(MessageTexts(false), report)},  // English words, as in the log
        {"exit_code", static_cast<int>(report.code)},
        {"serial", OrNull(record.unit.serial)},
        {"image_crc32",
         report.imageCrc ? nlohmann::ordered_json(Crc32Text(*report.imageCrc)) : nullptr},
        {"written", OrNull(report.pagesWritten)},
        {"differences", {{"count", report.differences}, {"first", first}}},
        {"output", report.output.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(report.output)},
        {"error", error}});
    // get_ref throws unless the stored type matches, so both counters must start as signed
    // integers, as the literal 0 makes them.
    ++state_->document["counts"][report.code == kExitSuccess ? "passed" : "failed"]
          .get_ref<nlohmann::ordered_json::number_integer_t&>();
    return {};
}

void JsonReport::Finish(int exitCode, const std::string& error) {
    nlohmann::ordered_json& document = state_->document;
    document["exit_code"] = exitCode;
    // The top-level error is set only when no unit was added; otherwise it stays null, even with a
    // nonzero exit code.
    if (exitCode != kExitSuccess && document["units"].empty() && !error.empty()) {
        document["error"] = error;
    }
    // Names from the bench or the system may not be UTF-8: replaced, never a broken document.
    WriteText(
        stdout,
        document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

}  // namespace pellam

// The one JSON document that --json prints on standard output instead of the text lines, for
// test stations: the command, the chip, one object per unit, the counts and the exit code. Its
// fields only ever grow, so a station's parser keeps working.
#pragma once

#include <memory>
#include <string>

#include "production/production_round.h"

namespace pellam {

class JsonReport {
public:
    JsonReport();
    ~JsonReport();
    JsonReport(const JsonReport&) = delete;
    JsonReport& operator=(const JsonReport&) = delete;

    void SetCommand(const std::string& command, const std::string& chip, const std::string& job);
    // One unit, once it has finished; `texts` are the run's, for the words of its error.
    void AddUnit(const RoundUnit& unit, const UnitReport& report, const MessageTexts& texts);
    // What ended a command before any unit ran.
    bool HasUnits() const;
    void SetError(const std::string& error);
    // The document, with the exit code of the whole command.
    std::string Document(int exitCode) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The run's one report, filled by the command as it goes.
JsonReport& jsonReport();

}  // namespace pellam

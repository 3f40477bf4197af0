// The one JSON document that --json prints on standard output instead of the text lines, for
// test stations: the command, the chip, one object per unit, the counts and the exit code. Its
// fields only ever grow, so a station's parser keeps working.
#pragma once

#include <memory>
#include <string>

#include "production/round_output.h"

namespace pellam {

class JsonReport final : public RoundOutput {
public:
    // `chip` as the command line named it, until the round names it; `job` empty outside run.
    JsonReport(const std::string& command, const std::string& chip, const std::string& job);
    ~JsonReport() override;
    JsonReport(const JsonReport&) = delete;
    JsonReport& operator=(const JsonReport&) = delete;

    void Prepared(const RoundSettings& settings) override;
    Result<void> Unit(const RoundSettings& settings, const UnitRecord& record) override;
    // The document, with the exit code of the whole command, and what ended it before any unit.
    void Finish(int exitCode, const std::string& error) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pellam

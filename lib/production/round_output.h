// Where a round's results go besides the front end's own view of them: the production log, a
// JSON document, a table; each is a module behind this one interface, and a request names the
// ones it wants.
#pragma once

#include <string>

#include "base/result.h"
#include "production/exit_codes.h"
#include "production/production_round.h"

namespace pellam {

// One unit of the round, once it has ended.
struct UnitRecord {
    const RoundUnit& unit;
    const UnitReport& report;
    std::string model;  // the programmer's model, "BRASK-20"
};

class RoundOutput {
public:
    virtual ~RoundOutput() = default;
    // The round is ready, its chip and image known, before any programmer is looked for.
    virtual void Prepared(const RoundSettings&) {}
    // Before any chip is touched: a failure stops the round before it starts.
    virtual Result<void, CodedError> Begin(const RoundSettings&) { return {}; }
    // Each unit, in unit order. A failure says the unit's record was not kept, which fails the
    // unit; outputs listed after it hear of the unit as failed.
    virtual Result<void> Unit(const RoundSettings& settings, const UnitRecord& record) = 0;
    // The command's end, round or not: its exit code, and what ended it before any unit.
    virtual void Finish(int /*exitCode*/, const std::string& /*error*/) {}
};

}  // namespace pellam

// The outputs that keep a round's record, as a request names them. Both front ends take them from
// here, first among their outputs, so that a record not kept fails its unit before anything
// reports the unit.
#pragma once

#include <memory>
#include <vector>

#include "production/program_request.h"
#include "production/round_output.h"

namespace pellam {

std::vector<std::unique_ptr<RoundOutput>> RecordOutputs(const ProgramRequest& request);

}  // namespace pellam

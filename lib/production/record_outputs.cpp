/*
 * Turns a request's log name into the list of outputs that keep the record, empty when no log is
 * named.
 */
#include "production/record_outputs.h"

#include "production/production_log.h"

namespace pellam {

std::vector<std::unique_ptr<RoundOutput>> RecordOutputs(const ProgramRequest& request) {
    std::vector<std::unique_ptr<RoundOutput>> outputs;
    if (!request.log.empty()) {
        outputs.push_back(std::make_unique<ProductionLog>(request.log));
    }
    return outputs;
}

}  // namespace pellam

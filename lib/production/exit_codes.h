// The exit codes of pellam-cli and the results of a production round's units, for scripts and
// production lines. When several units run at once the highest code of them is the round's.
#pragma once

#include <string>

#include "chips/device_commands.h"

namespace pellam {

enum ExitCode {
    kExitSuccess = 0,
    kExitDifferences = 1,    // verify found differences
    kExitUsage = 2,          // bad arguments or a refused range
    kExitNoProgrammer = 3,   // programmer not found or not powered
    kExitFileError = 4,      // an image or bench file could not be read or written
    kExitChipFailed = 5,     // short read or write, chip never ready
    kExitInterrupted = 130,  // Ctrl-C
};

// A failure with the code it ends the command in, and the reason in words.
struct CodedError {
    ExitCode code;
    std::string reason;
};

inline ExitCode ExitCodeFor(CommandOutcome outcome) {
    switch (outcome) {
        case CommandOutcome::Done:
            return kExitSuccess;
        case CommandOutcome::Differences:
            return kExitDifferences;
        case CommandOutcome::NotConnected:
            return kExitNoProgrammer;
        case CommandOutcome::Failed:
            return kExitChipFailed;
        case CommandOutcome::Cancelled:
            return kExitInterrupted;
    }
    return kExitChipFailed;
}

}  // namespace pellam

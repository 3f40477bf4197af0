// The commands beyond whole images: the status register, erase and identifier of the special
// functions dialog, one unit read or written as the modify dialog does it, and the blank check.
// They run through the same core functions as the window, with the same checks and texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "chips/device_session.h"
#include "cli_options.h"
#include "console_interface.h"
#include "data/data_buffer.h"
#include "link/clock.h"
#include "production/exit_codes.h"

namespace pellam {

// A function command's arguments, checked before any programmer is touched.
struct FunctionRequest {
    CliCommand command = CliCommand::Status;
    int chipRow = 0;
    std::uint8_t statusBits = 0;  // status: the value asked for in the bits of statusMask
    std::uint8_t statusMask = 0;  // status: 0 reads only
    int sector = -1;              // erase: 0 to 3, or -1 for the whole chip
    int address = 0;              // modify
    std::optional<int> value;     // modify: the value to write
    int start = 0;                // blank
    int length = 0;
};

bool IsChipFunction(CliCommand command);

// A failure, with the line to print, when the arguments do not suit the command or the chip.
// `request.command`, `chipRow`, `start` and `length` are the caller's; the rest is filled here.
Result<void> CheckFunctionArguments(const CliOptions& options, const MessageTexts& texts,
                                    FunctionRequest& request);

struct FunctionResult {
    ExitCode code = kExitSuccess;
    std::string output;  // the line for scripts; empty when the command has none
};

// One unit's run of the command over its session; `image` is the unit's scratch image. With
// `quiet` the dialog's texts that only say all went well are left out.
FunctionResult RunChipFunction(DeviceSession& session, ConsoleInterface& console,
                               const Selection& selection, Clock& clock,
                               const FunctionRequest& request, DataBuffer& image, bool quiet);

}  // namespace pellam

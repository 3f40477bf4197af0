// The commands beyond whole images: the status register, erase and identifier of the special
// functions dialog, one unit read or written as the modify dialog does it, and the blank check.
// They run through the same core functions as the window, with the same checks and texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "chips/device_session.h"
#include "chips/special_functions.h"
#include "cli_options.h"
#include "console_interface.h"
#include "data/data_buffer.h"
#include "link/clock.h"
#include "production/exit_codes.h"

namespace pellam {

struct ChipFunction;

// A function command's arguments, checked before any programmer is touched.
struct FunctionRequest {
    const ChipFunction* function = nullptr;
    int chipRow = 0;
    std::uint8_t statusBits = 0;  // status: the value asked for in the bits of statusMask
    std::uint8_t statusMask = 0;  // status: 0 reads only
    int sector = -1;              // erase: 0 to 3, or -1 for the whole chip
    int address = 0;              // modify
    std::optional<int> value;     // modify: the value to write
    int start = 0;                // blank
    int length = 0;
};

struct FunctionResult {
    ExitCode code = kExitSuccess;
    std::string output;  // the line for scripts; empty when the command has none
};

// One unit's run of a function: its session, its front end and scratch image, and the special
// functions as the dialog has them, whose status line texts are held in `statusLines`.
struct FunctionRun {
    DeviceSession& session;
    ConsoleInterface& console;
    const Selection& selection;
    const ChipTypeInfo& chip;  // the request's
    const FunctionRequest& request;
    const std::vector<std::string>& statusLines;
    SpecialFunctions& functions;
    Clock& clock;
    DataBuffer& image;
    bool quiet;  // leave out the dialog's texts that only say all went well
};

// How a function's options are checked (a failure with the line to print when they do not suit
// the function or the chip; `request`'s function, chip and range are the caller's, the rest is
// filled here) and how it runs on one unit.
struct ChipFunction {
    Result<void> (*check)(const CliOptions& options, const MessageTexts& texts,
                          FunctionRequest& request);
    FunctionResult (*run)(const FunctionRun& run);
};

// The status register, erase and identifier of the special functions dialog, one unit read or
// written as the modify dialog does it, and the blank check.
extern const ChipFunction kStatusFunction;
extern const ChipFunction kEraseFunction;
extern const ChipFunction kIdFunction;
extern const ChipFunction kModifyFunction;
extern const ChipFunction kBlankFunction;

// One unit's run of the request's function over its session; `image` is the unit's scratch
// image. With `quiet` the dialog's texts that only say all went well are left out.
FunctionResult RunChipFunction(DeviceSession& session, ConsoleInterface& console,
                               const Selection& selection, Clock& clock,
                               const FunctionRequest& request, DataBuffer& image, bool quiet);

}  // namespace pellam

// Everything a pellam-cli invocation asked for, as parsed from its arguments.
#pragma once

#include <optional>
#include <string>

#include "production/program_request.h"

namespace pellam {

struct Command;

struct CliOptions {
    const Command* command = nullptr;
    // The chip, units, image (read: the file written; convert: the input), range, serial
    // numbers and outputs.
    ProgramRequest request;
    std::string outputFile;  // convert only
    std::string benchFile;
    std::string traceFile;
    std::string language = "en";
    bool quiet = false;
    bool stats = false;                   // each unit's driver calls and modelled time on the bench
    std::optional<std::string> setValue;  // status and modify: the value to write, hexadecimal
    std::optional<int> srwd;              // status: 0 or 1
    std::optional<int> blockProtect;      // status: BP1 and BP0 as one number, 0 to 3
    std::optional<int> sector;            // erase: 1 to 4, as the dialog names them
    bool eraseAll = false;
    std::string address;  // modify
    std::string jobFile;  // run
};

}  // namespace pellam

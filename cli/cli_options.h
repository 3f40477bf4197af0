// Everything a pellam-cli invocation asked for, as parsed from its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pellam {

enum class CliCommand {
    List,
    Chips,
    Read,
    Write,
    Verify,
    Program,
    Convert,
    Status,
    Erase,
    Id,
    Modify,
    Blank,
    Run,
};

// The command's word on the command line and in the production log.
constexpr const char* CommandName(CliCommand command) {
    switch (command) {
        case CliCommand::List:
            return "list";
        case CliCommand::Chips:
            return "chips";
        case CliCommand::Read:
            return "read";
        case CliCommand::Write:
            return "write";
        case CliCommand::Verify:
            return "verify";
        case CliCommand::Program:
            return "program";
        case CliCommand::Convert:
            return "convert";
        case CliCommand::Status:
            return "status";
        case CliCommand::Erase:
            return "erase";
        case CliCommand::Id:
            return "id";
        case CliCommand::Modify:
            return "modify";
        case CliCommand::Blank:
            return "blank";
        case CliCommand::Run:
            return "run";
    }
    return "";
}

struct CliOptions {
    CliCommand command = CliCommand::List;
    std::string file;        // read: output; write/verify/program: input; convert: input
    std::string outputFile;  // convert only
    std::string chip = "1";
    std::string programmer = "0";  // index, display name, or "all"
    std::optional<std::string> voltage;
    std::optional<std::string> start;
    std::optional<std::string> length;
    std::string format;  // as --format names it; empty: by the extension
    std::string benchFile;
    std::string traceFile;
    std::string language = "en";
    int maxDifferences = -1;
    bool quiet = false;
    std::optional<std::string> setValue;  // status and modify: the value to write, hexadecimal
    std::optional<int> srwd;              // status: 0 or 1
    std::optional<int> blockProtect;      // status: BP1 and BP0 as one number, 0 to 3
    std::optional<int> sector;            // erase: 1 to 4, as the dialog names them
    bool eraseAll = false;
    std::string address;       // modify
    bool stats = false;        // each unit's driver calls and modelled time on the bench
    bool changedOnly = false;  // write and program: only the pages that differ
    std::string logFile;       // production log (CSV), appended to
    std::optional<std::string> serialStart;  // write and program: decimal
    std::optional<std::string> serialAt;     // hexadecimal address of the serial field
    std::string serialFormat = "le32";
    std::string serialStep = "1";  // decimal
    std::string serialFile;        // keeps the next serial number between runs
    std::string jobFile;  // run
    bool json = false;  // one JSON document on standard output instead of the text lines
};

}  // namespace pellam

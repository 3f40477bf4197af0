// pellam-cli: read, write, verify and program serial EEPROMs from a terminal.
#include <CLI/CLI.hpp>
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "cli_options.h"
#include "cli_runner.h"
#include "exit_codes.h"

namespace {

constexpr const char* kExitCodeHelp =
    "Exit codes: 0 success, 1 verify found differences, 2 usage error, 3 programmer not found "
    "or not powered, 4 file error, 5 chip operation failed (short read or write, time-out), "
    "130 interrupted by Ctrl-C. With --programmer all the highest code of the units is returned."
    "\n\nPellam USB is free software under the GNU GPL, version 3 or later.";

void AddDeviceOptions(CLI::App& command, pellam::CliOptions& options) {
    command.add_option("--chip,-c", options.chip, "chip type: name as listed by 'chips' or row")
        ->capture_default_str();
    command.add_option("--programmer,-p", options.programmer, "programmer: index, name, or 'all'")
        ->capture_default_str();
    command.add_option("--voltage", options.voltage, "BRASK-20 supply: 1.8, 2.5, 3.3 or 5.0");
    command.add_option("--start", options.start, "first byte address (hexadecimal, even)");
    command.add_option("--length", options.length,
                       "number of bytes (hexadecimal, even; default: to the end of the chip)");
}

void AddFormatOption(CLI::App& command, pellam::CliOptions& options) {
    command.add_option("--format", options.format, "image file format (default: by extension)")
        ->transform(
            CLI::CheckedTransformer(
                std::map<std::string, pellam::FileFormat>{{"hex", pellam::FileFormat::IntelHex},
                                                          {"bin", pellam::FileFormat::Binary}},
                CLI::ignore_case)
                .description(""))
        ->type_name("hex|bin");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);  // the messages are UTF-8, as are arguments (see the manifest)
#endif
    pellam::CliOptions options;
    CLI::App app{"Pellam USB: serial EEPROM programmer for TOLV BRASK-10 and BRASK-20 units."};
    app.footer(kExitCodeHelp);
    app.require_subcommand(1);
    app.fallthrough();  // --sim, --trace, --lang and --quiet may follow the command as well
    app.add_option("--sim", options.benchFile, "simulated bench description file")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", options.traceFile, "write every driver call to this file");
    app.add_option("--lang", options.language, "message language: en or ja")
        ->check(CLI::IsMember({"en", "ja"}))
        ->capture_default_str();
    app.add_flag("--quiet,-q", options.quiet, "no progress bar and no status texts");

    struct Entry {
        const char* name;
        const char* help;
        pellam::CliCommand command;
    };
    const Entry device[] = {
        {"read", "read the chip into FILE", pellam::CliCommand::Read},
        {"write", "write FILE into the chip", pellam::CliCommand::Write},
        {"verify", "compare the chip with FILE", pellam::CliCommand::Verify},
        {"program", "write FILE, then verify, over one connection", pellam::CliCommand::Program},
    };
    app.add_subcommand("list", "list the attached programmers")->callback([&] {
        options.command = pellam::CliCommand::List;
    });
    app.add_subcommand("chips", "list the chip types")->callback([&] {
        options.command = pellam::CliCommand::Chips;
    });
    for (const Entry& entry : device) {
        CLI::App* command = app.add_subcommand(entry.name, entry.help);
        command->add_option("FILE", options.file, "image file (.hex: Intel HEX, else binary)")
            ->required();
        AddDeviceOptions(*command, options);
        AddFormatOption(*command, options);
        if (entry.command == pellam::CliCommand::Verify ||
            entry.command == pellam::CliCommand::Program) {
            command
                ->add_option("--max-diff", options.maxDifferences,
                             "list at most N differences (all are counted)")
                ->check(CLI::NonNegativeNumber);
        }
        pellam::CliCommand chosen = entry.command;
        command->callback([&options, chosen] { options.command = chosen; });
    }
    CLI::App* convert =
        app.add_subcommand("convert", "convert an image between Intel HEX and binary");
    convert->add_option("IN", options.file, "input image (.hex: Intel HEX, else binary)")
        ->required();
    convert->add_option("OUT", options.outputFile, "output image")->required();
    convert->add_option("--chip,-c", options.chip, "chip type whose size the image has")
        ->capture_default_str();
    AddFormatOption(*convert, options);
    convert->callback([&] { options.command = pellam::CliCommand::Convert; });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = app.exit(error);
        return code == 0 ? pellam::kExitSuccess : pellam::kExitUsage;
    }
    return pellam::RunCli(options);
}

// pellam-cli: read, write, verify and program serial EEPROMs from a terminal.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "argument_order.h"
#include "cli_options.h"
#include "cli_runner.h"
#include "cli_texts.h"
#include "console_interface.h"
#include "data/data_file.h"
#include "link/programmer_model.h"
#include "production/exit_codes.h"

namespace {

constexpr const char* kExitCodeHelp =
    "Options may stand before or after the command.\n"
    "Exit codes: 0 success, 1 verify found differences or blank found data, 2 usage error (also "
    "a function the chip or sector does not have, an address outside the chip), 3 programmer not "
    "found or not powered, 4 file error, 5 chip operation failed (short read or write, a compare "
    "that could not read, time-out, erase or changed-only write refused by block protection, "
    "unfinished erase, status register not taken), 130 interrupted by Ctrl-C. With --programmer "
    "all the highest code of the units is returned.\n\nPellam USB is free software under the GNU "
    "GPL, version 3 or later.";

void AddJsonOption(CLI::App& command, pellam::CliOptions& options) {
    command.add_flag("--json", options.json,
                     "print one JSON document on standard output instead of the text lines");
}

void AddUnitOptions(CLI::App& command, pellam::CliOptions& options) {
    command.add_option("--chip,-c", options.chip, "chip type: name as listed by 'chips' or row")
        ->capture_default_str();
    command
        .add_option("--programmer,-p", options.programmer,
                    "programmer: index (digits only), name (name:N for a name of digits), or 'all'")
        ->capture_default_str();
    command.add_option("--voltage", options.voltage,
                       "BRASK-20 supply: " + pellam::SupplyVoltageChoices());
    AddJsonOption(command, options);
}

void AddRangeOptions(CLI::App& command, pellam::CliOptions& options) {
    command.add_option("--start", options.start, "first byte address (hexadecimal, even)");
    command.add_option("--length", options.length,
                       "number of bytes (hexadecimal, even; default: to the end of the chip)");
}

void AddFormatOption(CLI::App& command, pellam::CliOptions& options) {
    std::vector<std::string> names;
    std::string choices;
    for (const pellam::ImageFormat& format : pellam::ImageFormats()) {
        names.emplace_back(format.name);
        choices.append(choices.empty() ? "" : "|").append(format.name);
    }
    command
        .add_option("--format", options.format,
                    "image file format (default: by extension): a file written must have its "
                    "extension; a file read whose name reads as binary but that holds its "
                    "records is read as it")
        ->transform(CLI::IsMember(names, CLI::ignore_case).description(""))
        ->type_name(choices);
}

void AddProductionOptions(CLI::App& command, pellam::CliOptions& options) {
    command.add_flag("--changed-only", options.changedOnly,
                     "read first and write only the pages that differ (words on 3-wire chips)");
    command.add_option("--serial", options.serialStart,
                       "serial number of the first unit (decimal); each unit gets its own");
    command.add_option("--serial-at", options.serialAt, "address of the serial number field (hex)")
        ->type_name("HEX");
    command
        .add_option("--serial-format", options.serialFormat,
                    "le16, be16, le32, be32, bcd:N (N bytes) or ascii:N (N digits)")
        ->capture_default_str();
    command.add_option("--serial-step", options.serialStep, "added for each unit (decimal)")
        ->capture_default_str();
    command.add_option("--serial-file", options.serialFile,
                       "file that keeps the next serial number; replaces --serial once it exists");
}

CLI::App* AddCommand(CLI::App& app, pellam::CliOptions& options, pellam::CliCommand command,
                     const char* help) {
    CLI::App* sub = app.add_subcommand(pellam::CommandName(command), help);
    sub->callback([&options, command] { options.command = command; });
    return sub;
}

void AddImageCommands(CLI::App& app, pellam::CliOptions& options) {
    struct Entry {
        pellam::CliCommand command;
        const char* help;
    };
    const Entry entries[] = {
        {pellam::CliCommand::Read, "read the chip into FILE"},
        {pellam::CliCommand::Write, "write FILE into the chip"},
        {pellam::CliCommand::Verify, "compare the chip with FILE"},
        {pellam::CliCommand::Program, "write FILE, then verify, over one connection"},
    };
    for (const Entry& entry : entries) {
        CLI::App* command = AddCommand(app, options, entry.command, entry.help);
        command->add_option("FILE", options.file, "image file (" + pellam::ExtensionsText() + ")")
            ->required();
        AddUnitOptions(*command, options);
        AddRangeOptions(*command, options);
        AddFormatOption(*command, options);
        if (entry.command == pellam::CliCommand::Write ||
            entry.command == pellam::CliCommand::Program) {
            AddProductionOptions(*command, options);
        }
        if (entry.command == pellam::CliCommand::Verify ||
            entry.command == pellam::CliCommand::Program) {
            command
                ->add_option("--max-diff", options.maxDifferences,
                             "list at most N differences (all are counted)")
                ->check(CLI::NonNegativeNumber);
        }
    }
}

void AddFunctionCommands(CLI::App& app, pellam::CliOptions& options) {
    CLI::App* status = AddCommand(
        app, options, pellam::CliCommand::Status,
        "read the status register of an SPI chip, or write it with --set, --srwd or --bp");
    AddUnitOptions(*status, options);
    CLI::Option* set =
        status->add_option("--set", options.setValue, "write this value (hex; only 80, 08, 04)")
            ->type_name("HEX");
    status->add_option("--srwd", options.srwd, "write SRWD (bit 7)")
        ->check(CLI::Range(0, 1))
        ->excludes(set);
    status->add_option("--bp", options.blockProtect, "write BP1 and BP0 (bits 3 and 2)")
        ->check(CLI::Range(0, 3))
        ->excludes(set);

    CLI::App* erase = AddCommand(app, options, pellam::CliCommand::Erase,
                                 "erase one 32 KiB sector or the whole chip (25C512, 25C1024)");
    AddUnitOptions(*erase, options);
    CLI::Option_group* what = erase->add_option_group("what to erase");
    what->add_option("--sector", options.sector, "sector 1 to 4")->check(CLI::Range(1, 4));
    what->add_flag("--all", options.eraseAll, "the whole chip");
    what->require_option(1);

    CLI::App* id = AddCommand(app, options, pellam::CliCommand::Id,
                              "read the device identifier (25C512, 25C1024)");
    AddUnitOptions(*id, options);

    CLI::App* modify =
        AddCommand(app, options, pellam::CliCommand::Modify,
                   "read one byte (a 16-bit word on 3-wire chips), or write it with --set");
    AddUnitOptions(*modify, options);
    modify->add_option("--address", options.address, "byte address (hexadecimal)")
        ->required()
        ->type_name("HEX");
    modify->add_option("--set", options.setValue, "write this value (hexadecimal)")
        ->type_name("HEX");

    CLI::App* blank = AddCommand(app, options, pellam::CliCommand::Blank,
                                 "check that the chip (or a range) is all FF");
    AddUnitOptions(*blank, options);
    AddRangeOptions(*blank, options);
}

#ifdef _WIN32
// The console is the shell's: its output code page goes back as it was when the program ends,
// also when Ctrl-C, Ctrl-Break or closing the console ends it.
UINT shellCodePage = 0;

void RestoreCodePage() {
    if (shellCodePage != 0) {
        SetConsoleOutputCP(shellCodePage);
    }
}

BOOL WINAPI RestoreCodePageOnControl(DWORD) {
    RestoreCodePage();
    return FALSE;  // the event takes its course
}

// The messages are UTF-8, as are arguments (see the manifest).
void UseUtf8Console() {
    shellCodePage = GetConsoleOutputCP();  // 0 without a console
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreCodePage);
    SetConsoleCtrlHandler(RestoreCodePageOnControl, TRUE);
}
#endif

bool AsksForHelp(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "-h" || argument == "--help";
    });
}

}  // namespace

int main(int argc, char** argv) {
    pellam::InstallInterruptHandler();  // before anything, so no Ctrl-C is lost or kills midway
#ifdef _WIN32
    UseUtf8Console();
#endif
    pellam::CliOptions options;
    CLI::App app{"Pellam USB: serial EEPROM programmer for TOLV BRASK-10 and BRASK-20 units."};
    app.name("pellam-cli");
    app.footer(kExitCodeHelp);
    app.require_subcommand(1);
    app.add_option("--sim", options.benchFile, "simulated bench description file")
        ->check(CLI::ExistingFile);
    app.add_option("--trace", options.traceFile, "write every driver call to this file");
    app.add_option("--lang", options.language, "message language: en or ja")
        ->check(CLI::IsMember({"en", "ja"}))
        ->capture_default_str();
    app.add_flag("--quiet,-q", options.quiet, "no progress bar and no status texts");
    app.add_flag("--stats", options.stats,
                 "after the command, each unit's driver calls and modelled wire time (simulated "
                 "bench)");
    app.add_option(
        "--log", options.logFile,
        "append one CSV line per unit and command to this production log (one that cannot "
        "be written stops the command before any chip: exit 4)");

    AddCommand(app, options, pellam::CliCommand::List, "list the attached programmers");
    AddCommand(app, options, pellam::CliCommand::Chips, "list the chip types");
    AddImageCommands(app, options);
    AddFunctionCommands(app, options);
    CLI::App* run = AddCommand(app, options, pellam::CliCommand::Run,
                               "run one round of a production job (.pjob) on its programmers");
    run->add_option("JOB", options.jobFile, "job file (.pjob)")->required();
    AddJsonOption(*run, options);
    CLI::App* convert = AddCommand(app, options, pellam::CliCommand::Convert,
                                   "convert an image between file formats");
    convert->add_option("IN", options.file, "input image (" + pellam::ExtensionsText() + ")")
        ->required();
    convert->add_option("OUT", options.outputFile, "output image")->required();
    convert->add_option("--chip,-c", options.chip, "chip type whose size the image has")
        ->capture_default_str();
    AddFormatOption(*convert, options);

    const std::vector<std::string> given(argv + 1, argv + argc);
    // The parser speaks English only: what it would say of a command is said here instead, and
    // its own messages follow a sentence in the run's language.
    pellam::UseJapanese(pellam::LanguageArgument(given) == "ja");
    const pellam::CommandWord command = pellam::FindCommandWord(app, given);
    if (command.presence != pellam::CommandPresence::Found && !AsksForHelp(given)) {
        const std::string text =
            command.presence == pellam::CommandPresence::Unknown
                ? pellam::Say(pellam::TextId::UnknownCommand,
                              {command.word, pellam::CommandList(app)})
                : pellam::Say(pellam::TextId::NoCommand, {pellam::CommandList(app)});
        pellam::WriteText(stderr, text + "\n");
        return pellam::kExitUsage;
    }
    std::vector<std::string> arguments = pellam::CommandOrder(app, given);
    std::reverse(arguments.begin(), arguments.end());  // the parser takes them last first
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0 && pellam::CliTexts().japaneseText()) {
            pellam::WriteText(stderr, pellam::Say(pellam::TextId::CommandLineRefused) + "\n");
        }
        int code = app.exit(error);
        return code == 0 ? pellam::kExitSuccess : pellam::kExitUsage;
    }
    return pellam::RunCli(options);
}

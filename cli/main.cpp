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
#include "commands.h"
#include "console_interface.h"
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
                 "after the command, each unit's driver calls, modelled wire time and real time "
                 "(simulated bench)");
    app.add_option(
        "--log", options.request.log,
        "append one CSV line per unit and command to this production log (one that cannot "
        "be written stops the command before any chip: exit 4)");

    for (const pellam::Command& command : pellam::Commands()) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        sub->callback([&options, &command] { options.command = &command; });
        command.addOptions(*sub, options);
    }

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

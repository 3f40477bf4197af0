/*
 * Defines the command table and the functions that declare each command's options. Each function
 * binds options to fields of the CliOptions it is given, so that object must stay alive until
 * parsing is done, and the command's run function later reads the same fields. Small functions for
 * shared groups (units, range, format, production) are combined by the ones the rows name, so a
 * change to a group reaches every command that uses it. Numbers that are hexadecimal or decimal
 * text are only described here; CLI11 checks just the limits declared with check, transform,
 * excludes or require_option.
 */
#include "commands.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "chip_functions.h"
#include "cli_options.h"
#include "cli_runner.h"
#include "data/data_file.h"
#include "link/programmer_model.h"

namespace pellam {
namespace {

void AddJsonOption(CLI::App& command, CliOptions& options) {
    command.add_flag("--json", options.request.json,
                     "print one JSON document on standard output instead of the text lines");
}

// Shared by the commands that talk to a chip directly. It also brings in --json, so a command that
// calls this must not add that flag again: CLI11 throws on a duplicate name.
void AddUnitOptions(CLI::App& command, CliOptions& options) {
    command
        .add_option("--chip,-c", options.request.chip,
                    "chip type: name as listed by 'chips' or row")
        ->capture_default_str();
    command
        .add_option("--programmer,-p", options.request.programmer,
                    "programmer: index (digits only), name (name:N for a name of digits), or 'all'")
        ->capture_default_str();
    command.add_option("--voltage", options.request.voltage,
                       "BRASK-20 supply: " + SupplyVoltageChoices());
    AddJsonOption(command, options);
}

void AddRangeOptions(CLI::App& command, CliOptions& options) {
    command.add_option("--start", options.request.start, "first byte address (hexadecimal, even)");
    command.add_option("--length", options.request.length,
                       "number of bytes (hexadecimal, even; default: to the end of the chip)");
}

// The choices come from ImageFormats(), so a format added there shows up in the help and is
// accepted without a change here.
void AddFormatOption(CLI::App& command, CliOptions& options) {
    std::vector<std::string> names;
    std::string choices;
    for (const ImageFormat& format : ImageFormats()) {
        names.emplace_back(format.name);
        choices.append(choices.empty() ? "" : "|").append(format.name);
    }
    // With ignore_case, IsMember also rewrites the value to the listed spelling, so later code can
    // compare names exactly. Its own description is blanked because type_name already shows the
    // choices, joined by a bar.
    command
        .add_option("--format", options.request.format,
                    "image file format (default: by extension): a file written must have its "
                    "extension; a file read whose name reads as binary but that holds its "
                    "records is read as it")
        ->transform(CLI::IsMember(names, CLI::ignore_case).description(""))
        ->type_name(choices);
}

void AddProductionOptions(CLI::App& command, CliOptions& options) {
    SerialOptions& serial = options.request.serial;
    command.add_flag("--changed-only", options.request.changedOnly,
                     "read first and write only the pages that differ (words on 3-wire chips)");
    command.add_option("--serial", serial.start,
                       "serial number of the first unit (decimal); each unit gets its own");
    command.add_option("--serial-at", serial.at, "address of the serial number field (hex)")
        ->type_name("HEX");
    command
        .add_option("--serial-format", serial.format,
                    "le16, be16, le32, be32, bcd:N (N bytes) or ascii:N (N digits)")
        ->capture_default_str();
    command.add_option("--serial-step", serial.step, "added for each unit (decimal)")
        ->capture_default_str();
    command.add_option("--serial-file", serial.file,
                       "file that keeps the next serial number; replaces --serial once it exists");
}

// A negative count, which ConsoleInterface takes as no limit, cannot be typed. With 0 no
// difference is listed, yet all are still counted.
void AddMaxDiffOption(CLI::App& command, CliOptions& options) {
    command
        .add_option("--max-diff", options.request.maxDifferences,
                    "list at most N differences (all are counted)")
        ->check(CLI::NonNegativeNumber);
}

// FILE is the same field for every image command: read writes to it, the others take their data
// from it.
void AddImageOptions(CLI::App& command, CliOptions& options) {
    command.add_option("FILE", options.request.image, "image file (" + ExtensionsText() + ")")
        ->required();
    AddUnitOptions(command, options);
    AddRangeOptions(command, options);
    AddFormatOption(command, options);
}

// Fills the addOptions column for commands without arguments, so that no row holds a null pointer
// there.
void AddNoOptions(CLI::App&, CliOptions&) {}

void AddReadOptions(CLI::App& command, CliOptions& options) {
    AddImageOptions(command, options);
}

void AddWriteOptions(CLI::App& command, CliOptions& options) {
    AddImageOptions(command, options);
    AddProductionOptions(command, options);
}

void AddVerifyOptions(CLI::App& command, CliOptions& options) {
    AddImageOptions(command, options);
    AddMaxDiffOption(command, options);
}

// Write and verify in one command, so it takes the options of both. The image options are added
// once, since a second AddImageOptions would repeat their names.
void AddProgramOptions(CLI::App& command, CliOptions& options) {
    AddImageOptions(command, options);
    AddProductionOptions(command, options);
    AddMaxDiffOption(command, options);
}

void AddStatusOptions(CLI::App& command, CliOptions& options) {
    AddUnitOptions(command, options);
    // --set gives the whole register value while --srwd and --bp give parts of it, so each of
    // those excludes it. The two may be combined with each other.
    CLI::Option* set =
        command.add_option("--set", options.setValue, "write this value (hex; only 80, 08, 04)")
            ->type_name("HEX");
    command.add_option("--srwd", options.srwd, "write SRWD (bit 7)")
        ->check(CLI::Range(0, 1))
        ->excludes(set);
    // The number holds BP1 as its high bit and BP0 as its low one: 2 means BP1 set and BP0 clear.
    command.add_option("--bp", options.blockProtect, "write BP1 and BP0 (bits 3 and 2)")
        ->check(CLI::Range(0, 3))
        ->excludes(set);
}

void AddEraseOptions(CLI::App& command, CliOptions& options) {
    AddUnitOptions(command, options);
    CLI::Option_group* what = command.add_option_group("what to erase");
    what->add_option("--sector", options.sector, "sector 1 to 4")->check(CLI::Range(1, 4));
    what->add_flag("--all", options.eraseAll, "the whole chip");
    // Exactly one of the group: giving neither --sector nor --all is an error, and so is giving
    // both. A bare erase therefore never falls back to the whole chip.
    what->require_option(1);
}

void AddModifyOptions(CLI::App& command, CliOptions& options) {
    AddUnitOptions(command, options);
    command.add_option("--address", options.address, "byte address (hexadecimal)")
        ->required()
        ->type_name("HEX");
    // Left out, setValue stays empty, which is what tells a read from a write. Status uses the
    // same field, as only one command runs at a time.
    command.add_option("--set", options.setValue, "write this value (hexadecimal)")
        ->type_name("HEX");
}

void AddBlankOptions(CLI::App& command, CliOptions& options) {
    AddUnitOptions(command, options);
    AddRangeOptions(command, options);
}

// Takes no chip, unit or image options because the job file supplies them.
void AddRunOptions(CLI::App& command, CliOptions& options) {
    command.add_option("JOB", options.jobFile, "job file (.pjob)")->required();
    AddJsonOption(command, options);
}

// Here request.image is the input and outputFile the result. Only the chip option is taken over
// from the device commands, as no programmer is involved.
void AddConvertOptions(CLI::App& command, CliOptions& options) {
    command.add_option("IN", options.request.image, "input image (" + ExtensionsText() + ")")
        ->required();
    command.add_option("OUT", options.outputFile, "output image")->required();
    command.add_option("--chip,-c", options.request.chip, "chip type whose size the image has")
        ->capture_default_str();
    AddFormatOption(command, options);
}

// Rows that end early get the defaults from Command: RoundCommand::Function and no chip function.
// A new row that uses RunOnUnits must therefore name its round, and for RoundCommand::Function
// also its ChipFunction, or the job's function request stays empty.
constexpr Command kCommands[] = {
    {"list", "list the attached programmers", AddNoOptions, ListProgrammers},
    {"chips", "list the chip types", AddNoOptions, ListChips},
    {"read", "read the chip into FILE", AddReadOptions, RunOnUnits, RoundCommand::Read},
    {"write", "write FILE into the chip", AddWriteOptions, RunOnUnits, RoundCommand::Write},
    {"verify", "compare the chip with FILE", AddVerifyOptions, RunOnUnits, RoundCommand::Verify},
    {"program", "write FILE, then verify, over one connection", AddProgramOptions, RunOnUnits,
     RoundCommand::Program},
    {"status", "read the status register of an SPI chip, or write it with --set, --srwd or --bp",
     AddStatusOptions, RunOnUnits, RoundCommand::Function, &kStatusFunction},
    {"erase", "erase one 32 KiB sector or the whole chip (25C512, 25C1024)", AddEraseOptions,
     RunOnUnits, RoundCommand::Function, &kEraseFunction},
    {"id", "read the device identifier (25C512, 25C1024)", AddUnitOptions, RunOnUnits,
     RoundCommand::Function, &kIdFunction},
    {"modify", "read one byte (a 16-bit word on 3-wire chips), or write it with --set",
     AddModifyOptions, RunOnUnits, RoundCommand::Function, &kModifyFunction},
    {"blank", "check that the chip (or a range) is all FF", AddBlankOptions, RunOnUnits,
     RoundCommand::Function, &kBlankFunction},
    {"run", "run one round of a production job (.pjob) on its programmers", AddRunOptions, RunJob,
     RoundCommand::Program},
    {"convert", "convert an image between file formats", AddConvertOptions, ConvertImage},
};

}  // namespace

// The table has static storage, so the span and pointers to its rows stay valid for the whole run.
std::span<const Command> Commands() {
    return kCommands;
}

}  // namespace pellam

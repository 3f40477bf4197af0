/*
 * Turns a request into the settings a round runs from, refusing it with an exit code and a message
 * at the first thing that does not hold. PrepareRound fills the settings step by step, and the
 * order matters: the chip row gives the size for the range, and the range bounds the serial number
 * plan. The image is loaded last, once the cheaper checks have passed. Bad choices end in
 * kExitUsage, unusable files in kExitFileError.
 */
#include "production/round_checks.h"

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/file_io.h"
#include "dialogs/address_range.h"
#include "link/programmer_model.h"
#include "production/hex_argument.h"
#include "production/production_job.h"
#include "ui/messages.h"

namespace pellam {
namespace {

// Far beyond any chip's image in any format; anything larger is no image for these chips.
constexpr std::size_t kLargestImageFile = std::size_t{64} << 20;

// The row of the voltage list that "3.3" or "3.3V" names; -1 when none is given.
Result<int> VoltageRowNamed(const std::optional<std::string>& voltage, const MessageTexts& texts) {
    if (!voltage) {
        return -1;
    }
    for (std::size_t row = 0; row < kSupplyVoltages.size(); ++row) {
        const std::string volts(kSupplyVoltages[row].volts);
        // The match is on exact text, so "3.3v" or "3.3 V" is refused with the list of choices.
        if (*voltage == volts || *voltage == volts + "V") {
            return static_cast<int>(row);
        }
    }
    return Fail(texts.Text(TextId::UnknownVoltage, {*voltage, SupplyVoltageChoices()}));
}

// The part of the chip that `start` and `length` (hexadecimal, either may be absent) name, into
// settings; the whole chip when neither is given. The chip row must already be set.
Result<void> SetRoundRange(const std::optional<std::string>& start,
                           const std::optional<std::string>& length, const MessageTexts& texts,
                           RoundSettings& settings) {
    if (!start && !length) {
        return {};
    }
    const int size = ChipAt(settings.chipRow).size;
    const std::optional<std::int32_t> first = ParseHexArgument(start.value_or("0"));
    // A start without a length runs to the chip's end: on a chip of 0x8000 bytes, start 100 gives
    // length 0x7F00. A start that does not parse counts as 0 here only so that the subtraction has
    // a value; the next test refuses it.
    const std::optional<std::int32_t> count =
        length ? ParseHexArgument(*length) : std::optional<std::int32_t>(size - first.value_or(0));
    if (!first || !count) {
        return Fail(texts.Text(TextId::RangeNotHexadecimal));
    }
    const RangeVerdict verdict = CheckRange(*first, *count, settings.chipRow, true);
    if (verdict != RangeVerdict::Usable) {
        return Fail(texts.MessageText(MessageFor(verdict)));
    }
    // Written only once the range has passed, so a refusal leaves the whole-chip defaults. A range
    // that happens to span the chip still clears wholeChip.
    settings.start = *first;
    settings.length = *count;
    settings.wholeChip = false;
    return {};
}

// A log or a serial file is written as the round goes: a pipe or a device in its place would
// make the open wait for a reader.
Result<void> OutputFilesUsable(const ProgramRequest& request, const MessageTexts& texts) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--log", &request.log}, {"--serial-file", &request.serial.file}};
    for (const auto& [option, name] : files) {
        // An empty name means the option was not given, and a file that does not exist yet passes.
        if (!name->empty() && ExistsButIsNotARegularFile(*name)) {
            return Fail(texts.Text(TextId::NotRegularFile, {option, *name}));
        }
    }
    return {};
}

}  // namespace

Result<RoundSettings, CodedError> PrepareRound(ProgramRequest request, RoundCommand command,
                                               const MessageTexts& texts, ReadAsAdvice advice) {
    // The helpers return a plain reason; this adds the exit code for the step that failed.
    const auto refused = [](ExitCode code, const Error& error) {
        return Failure{CodedError{code, error.reason}};
    };
    RoundSettings settings;
    settings.command = command;
    settings.texts = texts;
    settings.chipRow = FindChipRow(request.chip);
    if (settings.chipRow < 0) {
        return Failure{CodedError{kExitUsage, texts.Text(TextId::UnknownChip, {request.chip})}};
    }
    const Result<int> voltageRow = VoltageRowNamed(request.voltage, texts);
    if (!voltageRow) {
        return refused(kExitUsage, voltageRow.error());
    }
    settings.voltageRow = *voltageRow;
    if (const Result<void> range = SetRoundRange(request.start, request.length, texts, settings);
        !range) {
        return refused(kExitUsage, range.error());
    }
    Result<std::optional<SerialPlan>> serial =
        CheckSerialOptions(request.serial, RangeStart(settings), RangeLength(settings), texts);
    if (!serial) {
        return refused(kExitUsage, serial.error());
    }
    // The value is itself optional: a request without a serial plan succeeds and leaves this
    // empty.
    settings.serial = *serial;
    if (const Result<void> usable = OutputFilesUsable(request, texts); !usable) {
        return refused(kExitFileError, usable.error());
    }
    if (TakesImage(command)) {
        const Result<std::uint32_t> crc = LoadImage(request.image, request.format, settings.chipRow,
                                                    texts, advice, settings.image);
        if (!crc) {
            return refused(kExitFileError, crc.error());
        }
        // The CRC covers the file's bytes, not the decoded image, so the same data saved in
        // another format counts as changed. Without a stored CRC nothing is compared.
        if (request.imageCrc && *request.imageCrc != *crc) {
            return Failure{CodedError{
                kExitFileError, texts.Text(TextId::ImageChanged, {request.image, Crc32Text(*crc),
                                                                  Crc32Text(*request.imageCrc)})}};
        }
        settings.imageCrc = *crc;
    } else {
        settings.image.fill(kErasedByte);  // LoadImage fills it otherwise
    }
    // Must stay last, as the steps above still read the request and a move empties its strings.
    settings.request = std::move(request);
    return settings;
}

// Erases the buffer first, so bytes the file does not cover hold the erased value; the old
// contents are lost even when the load fails. Returns the CRC-32 of the raw file.
Result<std::uint32_t> LoadImage(const std::string& name, const std::string& format, int chipRow,
                                const MessageTexts& texts, ReadAsAdvice advice, DataBuffer& image) {
    image.fill(kErasedByte);
    const ChipTypeInfo& chip = ChipAt(chipRow);
    const std::string tooLarge = texts.Text(
        TextId::FileBeyondChip, {name, std::to_string(chip.size), std::string(chip.name)});
    // One byte more than the limit is asked for, so a file of exactly 67,108,864 bytes can be told
    // from a larger one.
    const Result<std::string> contents = ReadFileContents(name, kLargestImageFile + 1);
    if (!contents) {
        const LoadError unreadable{
            LoadFailure::Unreadable, TextId::FileCannotBeRead, {contents.error().reason}};
        return Fail(FileReadErrorText(name, unreadable, texts, advice));
    }
    if (contents->size() > kLargestImageFile) {
        return Fail(tooLarge);
    }
    const LoadResult loaded =
        LoadDataBytes(name, *contents, image.data(), chip.size, FormatNamed(format));
    if (loaded) {
        // A load can succeed without taking the whole file; that is refused too, so a cut-off
        // image never reaches a chip.
        if (*loaded == LoadedImage::Whole) {
            // The size check above keeps the length well within an int.
            return BufferCrc32(reinterpret_cast<const std::uint8_t*>(contents->data()),
                               static_cast<int>(contents->size()));
        }
        return Fail(tooLarge);
    }
    const LoadError& error = loaded.error();
    // Data past the chip's end gets both texts: that the file is too large, then the loader's own
    // reason.
    if (error.failure == LoadFailure::BeyondRange) {
        return Fail(tooLarge + "\n" + LoadReasonText(error, texts, advice));
    }
    return Fail(FileReadErrorText(name, error, texts, advice));
}

}  // namespace pellam

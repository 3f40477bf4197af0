#include "production/round_checks.h"

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/file_io.h"
#include "dialogs/address_range.h"
#include "link/programmer_model.h"
#include "production/hex_argument.h"
#include "ui/messages.h"

namespace pellam {
namespace {

// Far beyond any chip's image in any format; anything larger is no image for these chips.
constexpr std::size_t kLargestImageFile = std::size_t{64} << 20;

}  // namespace

Result<int> VoltageRowNamed(const std::optional<std::string>& voltage, const MessageTexts& texts) {
    if (!voltage) {
        return -1;
    }
    for (std::size_t row = 0; row < kSupplyVoltages.size(); ++row) {
        const std::string volts(kSupplyVoltages[row].volts);
        if (*voltage == volts || *voltage == volts + "V") {
            return static_cast<int>(row);
        }
    }
    return Fail(texts.Text(TextId::UnknownVoltage, {*voltage, SupplyVoltageChoices()}));
}

Result<void> SetRoundRange(const std::optional<std::string>& start,
                           const std::optional<std::string>& length, const MessageTexts& texts,
                           RoundSettings& settings) {
    if (!start && !length) {
        return {};
    }
    const int size = ChipAt(settings.chipRow).size;
    const std::optional<std::int32_t> first = ParseHexArgument(start.value_or("0"));
    const std::optional<std::int32_t> count =
        length ? ParseHexArgument(*length) : std::optional<std::int32_t>(size - first.value_or(0));
    if (!first || !count) {
        return Fail(texts.Text(TextId::RangeNotHexadecimal));
    }
    const RangeVerdict verdict = CheckRange(*first, *count, settings.chipRow, true);
    if (verdict != RangeVerdict::Usable) {
        return Fail(texts.MessageText(MessageFor(verdict)));
    }
    settings.start = *first;
    settings.length = *count;
    settings.wholeChip = false;
    return {};
}

Result<void> SetRoundSerial(const SerialOptions& options, const MessageTexts& texts,
                            RoundSettings& settings) {
    Result<std::optional<SerialPlan>> serial =
        CheckSerialOptions(options, RangeStart(settings), RangeLength(settings), texts);
    if (!serial) {
        return Fail(serial.error().reason);
    }
    settings.serial = *serial;
    return {};
}

Result<std::uint32_t> LoadImage(const std::string& name, const std::string& format, int chipRow,
                                const MessageTexts& texts, ReadAsAdvice advice, DataBuffer& image) {
    image.fill(kErasedByte);
    const ChipTypeInfo& chip = ChipAt(chipRow);
    const std::string tooLarge = texts.Text(
        TextId::FileBeyondChip, {name, std::to_string(chip.size), std::string(chip.name)});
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
        if (*loaded == LoadedImage::Whole) {
            return BufferCrc32(reinterpret_cast<const std::uint8_t*>(contents->data()),
                               static_cast<int>(contents->size()));
        }
        return Fail(tooLarge);
    }
    const LoadError& error = loaded.error();
    if (error.failure == LoadFailure::BeyondRange) {
        return Fail(tooLarge + "\n" + LoadReasonText(error, texts, advice));
    }
    return Fail(FileReadErrorText(name, error, texts, advice));
}

}  // namespace pellam

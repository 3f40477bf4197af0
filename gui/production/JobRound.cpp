#include "production/JobRound.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/file_io.h"
#include "data/file_names.h"
#include "dialogs/address_range.h"
#include "link/programmer_model.h"
#include "production/hex_argument.h"
#include "production/serial_numbers.h"

namespace pellam {
namespace {

// Far beyond any chip's image in any format.
constexpr std::size_t kLargestImageFile = std::size_t{64} << 20;

int VoltageRowOf(const std::optional<std::string>& voltage) {
    for (std::size_t row = 0; voltage && row < kSupplyVoltages.size(); ++row) {
        const std::string volts(kSupplyVoltages[row].volts);
        if (*voltage == volts || *voltage == volts + "V") {
            return static_cast<int>(row);
        }
    }
    return -1;  // the job file refuses any other value
}

Result<void> SetRange(const ProductionJob& job, const MessageTexts& texts,
                      RoundSettings& settings) {
    if (!job.start && !job.length) {
        return {};
    }
    const int size = ChipAt(settings.chipRow).size;
    const std::optional<std::int32_t> start = ParseHexArgument(job.start.value_or("0"));
    const std::optional<std::int32_t> length =
        job.length ? ParseHexArgument(*job.length)
                   : std::optional<std::int32_t>(size - start.value_or(0));
    if (!start || !length) {
        return Fail(texts.text(TextId::RangeNotHexadecimal));
    }
    const RangeVerdict verdict = CheckRange(*start, *length, settings.chipRow, true);
    if (verdict != RangeVerdict::Usable) {
        return Fail(texts.MessageText(MessageFor(verdict)));
    }
    settings.start = *start;
    settings.length = *length;
    settings.wholeChip = false;
    return {};
}

// The image file's CRC-32 as the job keeps it: over the file's bytes.
Result<std::uint32_t> CheckImage(const ProductionJob& job, const MessageTexts& texts) {
    const Result<std::string> contents = ReadFileContents(job.image, kLargestImageFile + 1);
    if (!contents || contents->size() > kLargestImageFile) {
        return Fail(texts.MessageText(kFileReadError) + " " + job.image);
    }
    const std::uint32_t crc = BufferCrc32(reinterpret_cast<const std::uint8_t*>(contents->data()),
                                          static_cast<int>(contents->size()));
    if (job.imageCrc && *job.imageCrc != crc) {
        return Fail(texts.text(TextId::ImageChanged,
                               {job.image, Crc32Text(crc), Crc32Text(*job.imageCrc)}));
    }
    return crc;
}

Result<void> LoadJobImage(const ProductionJob& job, const MessageTexts& texts,
                          RoundSettings& settings) {
    settings.image.fill(kErasedByte);
    const int size = ChipAt(settings.chipRow).size;
    const LoadResult loaded =
        LoadDataFile(job.image, settings.image.data(), size, FormatNamed(job.format));
    if (loaded && *loaded == LoadedImage::Whole) {
        return {};
    }
    if (!loaded && loaded.error().failure != LoadFailure::BeyondRange) {
        return Fail(FileReadErrorText(job.image, loaded.error(), texts, ReadAsAdvice::Extension));
    }
    return Fail(texts.text(TextId::FileBeyondChip, {job.image, std::to_string(size),
                                                    std::string(ChipAt(settings.chipRow).name)}));
}

}  // namespace

Result<OpenedJob> OpenJob(const std::string& path, const MessageTexts& texts) {
    Result<ProductionJob, CodedError> read = ReadJobFile(path, texts);
    if (!read) {
        return Fail(read.error().reason);
    }
    OpenedJob opened{path, std::move(read).value(), {}, 0};
    const ProductionJob& job = opened.job;
    RoundSettings& settings = opened.settings;
    settings.command = RoundCommand::Program;
    settings.commandName = "program";
    settings.texts = texts;
    settings.chipRow = FindChipRow(job.chip);
    settings.voltageRow = VoltageRowOf(job.voltage);
    if (Result<void> range = SetRange(job, texts, settings); !range) {
        return Fail(range.error().reason);
    }
    const SerialOptions serialOptions{job.serial, job.serialAt, job.serialFormat, job.serialStep,
                                      job.serialFile};
    Result<std::optional<SerialPlan>> serial =
        CheckSerialOptions(serialOptions, RangeStart(settings), RangeLength(settings), texts);
    if (!serial) {
        return Fail(serial.error().reason);
    }
    settings.serial = *serial;
    const Result<std::uint32_t> crc = CheckImage(job, texts);
    if (!crc) {
        return Fail(crc.error().reason);
    }
    opened.imageCrc = *crc;
    if (Result<void> loaded = LoadJobImage(job, texts, settings); !loaded) {
        return Fail(loaded.error().reason);
    }
    settings.imageFile = job.image;
    settings.changedOnly = job.changedOnly;
    settings.serialFile = job.serialFile;
    settings.serialOnFailure = job.serialOnFailure;
    settings.logFile = job.log;
    settings.jobName = Utf8Name(Utf8Path(path).filename());
    return opened;
}

std::optional<std::uint64_t> NextSerial(const RoundSettings& settings) {
    if (!settings.serial) {
        return std::nullopt;
    }
    if (settings.serialFile.empty()) {
        return settings.serial->first;
    }
    return NextSerialNumber(settings.serialFile, settings.serial->first,
                            settings.serialOnFailure == SerialOnFailure::Reuse, settings.texts);
}

}  // namespace pellam

/*
 * Turns a job file into the settings a production round runs with, and works out the serial number
 * due next. OpenJob takes the chip, voltage, range, serial options and image in turn and returns
 * at the first failure with its reason, so a caller gets either a filled OpenedJob or one message.
 * NextSerial then needs only the settings from that result.
 */
#include "production/JobRound.h"

#include "catalogue/catalogue.h"
#include "data/file_names.h"
#include "production/round_checks.h"
#include "production/serial_numbers.h"

namespace pellam {

Result<OpenedJob> OpenJob(const std::string& path, const MessageTexts& texts) {
    Result<ProductionJob, CodedError> read = ReadJobFile(path, texts);
    if (!read) {
        return Fail(read.error().reason);
    }
    OpenedJob opened{path, std::move(read).value(), {}, 0};
    // Both names refer into opened, so filling settings fills the result itself.
    const ProductionJob& job = opened.job;
    RoundSettings& settings = opened.settings;
    settings.command = RoundCommand::Program;
    settings.commandName = "program";
    settings.texts = texts;
    settings.chipRow = FindChipRow(job.chip);
    const Result<int> voltageRow = VoltageRowNamed(job.voltage, texts);
    if (!voltageRow) {
        return Fail(voltageRow.error().reason);
    }
    settings.voltageRow = *voltageRow;
    if (Result<void> range = SetRoundRange(job.start, job.length, texts, settings); !range) {
        return Fail(range.error().reason);
    }
    const SerialOptions serialOptions{job.serial, job.serialAt, job.serialFormat, job.serialStep,
                                      job.serialFile};
    if (Result<void> serial = SetRoundSerial(serialOptions, texts, settings); !serial) {
        return Fail(serial.error().reason);
    }
    // An empty CRC is not refused yet: LoadImage runs first, so an image it cannot load is
    // reported with its own reason.
    const Result<std::optional<std::uint32_t>, CodedError> crc =
        ImageFileCrc(job.image, job.imageCrc, texts);
    if (!crc) {
        return Fail(crc.error().reason);
    }
    if (Result<void> loaded = LoadImage(job.image, job.format, settings.chipRow, texts,
                                        ReadAsAdvice::Extension, settings.image);
        !loaded) {
        return Fail(loaded.error().reason);
    }
    if (!*crc) {  // it loaded, so it was replaced while being read
        return Fail(texts.MessageText(kFileReadError) + " " + job.image);
    }
    opened.imageCrc = **crc;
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
        // Without a serial file there is no record to consult, so the first number in the settings
        // is the answer.
        return settings.serial->first;
    }
    return NextSerialNumber(settings.serialFile, settings.serial->first,
                            settings.serialOnFailure == SerialOnFailure::Reuse, settings.texts);
}

}  // namespace pellam

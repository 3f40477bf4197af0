#include "production/job_round.h"

#include "catalogue/catalogue.h"
#include "data/file_names.h"
#include "production/round_checks.h"
#include "production/serial_numbers.h"

namespace pellam {

Result<OpenedJob, CodedError> OpenJob(const std::string& path, const MessageTexts& texts) {
    Result<ProductionJob, CodedError> read = ReadJobFile(path, texts);
    if (!read) {
        return Failure{read.error()};
    }
    const auto refused = [](ExitCode code, const Error& error) {
        return Failure{CodedError{code, error.reason}};
    };
    OpenedJob opened{path, std::move(read).value(), {}, 0};
    const ProductionJob& job = opened.job;
    RoundSettings& settings = opened.settings;
    settings.command = RoundCommand::Program;
    settings.commandName = "run";
    settings.texts = texts;
    settings.chipRow = FindChipRow(job.chip);
    const Result<int> voltageRow = VoltageRowNamed(job.voltage, texts);
    if (!voltageRow) {
        return refused(kExitUsage, voltageRow.error());
    }
    settings.voltageRow = *voltageRow;
    if (Result<void> range = SetRoundRange(job.start, job.length, texts, settings); !range) {
        return refused(kExitUsage, range.error());
    }
    const SerialOptions serialOptions{job.serial, job.serialAt, job.serialFormat, job.serialStep,
                                      job.serialFile};
    if (Result<void> serial = SetRoundSerial(serialOptions, texts, settings); !serial) {
        return refused(kExitUsage, serial.error());
    }
    const Result<std::uint32_t> crc = LoadImage(job.image, job.format, settings.chipRow, texts,
                                                ReadAsAdvice::Extension, settings.image);
    if (!crc) {
        return refused(kExitFileError, crc.error());
    }
    if (job.imageCrc && *job.imageCrc != *crc) {
        return Failure{CodedError{kExitFileError,
                                  texts.Text(TextId::ImageChanged, {job.image, Crc32Text(*crc),
                                                                    Crc32Text(*job.imageCrc)})}};
    }
    opened.imageCrc = *crc;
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

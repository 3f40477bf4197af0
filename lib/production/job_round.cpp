/*
 * Turns a job file into checked round settings and tells which serial number comes next. OpenJob
 * reads the file, then has PrepareRound check the request, and a failure of either step goes back
 * as it is. NextSerial works from the settings that come out of this.
 */
#include "production/job_round.h"

#include "data/file_names.h"
#include "production/production_job.h"
#include "production/round_checks.h"
#include "production/serial_numbers.h"

namespace pellam {

Result<OpenedJob, CodedError> OpenJob(const std::string& path, const MessageTexts& texts,
                                      const std::string& log) {
    Result<ProgramRequest, CodedError> read = ReadJobFile(path, texts);
    if (!read) {
        return Failure{read.error()};
    }
    ProgramRequest request = std::move(read).value();
    if (request.log.empty()) {
        request.log = log;
    }
    Result<RoundSettings, CodedError> prepared =
        PrepareRound(std::move(request), RoundCommand::Program, texts, ReadAsAdvice::Extension);
    if (!prepared) {
        return Failure{prepared.error()};
    }
    OpenedJob opened{path, std::move(prepared).value()};
    // Set after PrepareRound, which is given the Program command; the log's command column shows
    // this word.
    opened.settings.commandName = "run";
    opened.settings.jobName = Utf8Name(Utf8Path(path).filename());
    return opened;
}

std::optional<std::uint64_t> NextSerial(const RoundSettings& settings) {
    if (!settings.serial) {
        return std::nullopt;
    }
    const std::string& file = settings.request.serial.file;
    // Without a file no number is kept between rounds, so the first one stands.
    if (file.empty()) {
        return settings.serial->first;
    }
    return NextSerialNumber(file, settings.serial->first,
                            settings.request.serialOnFailure == SerialOnFailure::Reuse,
                            settings.texts);
}

}  // namespace pellam

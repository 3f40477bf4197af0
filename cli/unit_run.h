// The front end pellam-cli gives a production round: each unit's messages on the terminal with
// its label, its progress bar, its figures after the command, and the function commands.
#pragma once

#include "cli_job.h"
#include "host_driver.h"
#include "link/device_list.h"
#include "production/image_save_failures.h"
#include "production/production_round.h"

namespace pellam {

class CliRoundHost final : public RoundHost {
public:
    CliRoundHost(HostDriver& host, const Job& job, ImageSaveFailures& saveFailures)
        : host_(host), job_(job), saveFailures_(saveFailures) {}

    ProgrammerDriver& driver() override { return host_.driver(); }
    Clock& clock() override { return host_.clock(); }
    std::unique_ptr<UserInterface> InterfaceFor(const RoundUnit& unit) override;
    void Say(const RoundUnit& unit, UnitChannel channel, const std::string& text) override;
    void UnitEnded(const RoundUnit& unit, const UnitReport& report) override;
    // A read's file is written; `cancelled` (Ctrl-C came before all had finished) keeps every
    // read's file unwritten, so a stopped gang read leaves the user's files as they were.
    void UnitFinished(const RoundUnit& unit, UnitReport& report, bool cancelled) override;
    // The unit's result line when several units run at once.
    void UnitSettled(const RoundUnit& unit, const UnitReport& report) override;
    UnitReport RunFunction(DeviceSession& session, UserInterface& own, const RoundUnit& unit,
                           DataBuffer& buffer) override;
    std::optional<UnitFigures> FiguresOf(const std::string& path) override {
        return host_.FiguresOf(path);
    }
    std::vector<std::string> TakeImageSaveFailures() override { return saveFailures_.TakeOwn(); }

private:
    HostDriver& host_;
    const Job& job_;
    ImageSaveFailures& saveFailures_;
};

}  // namespace pellam

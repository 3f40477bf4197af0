// The driver a front end runs on: the maker's driver on Windows, the simulated bench elsewhere or
// when a bench file is named; traced into a file on request.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "link/clock.h"
#include "link/driver.h"
#include "link/tracing_driver.h"
#include "production/unit_figures.h"

namespace pellam {

namespace sim {
class SimulatedBench;
}

class HostDriver {
public:
    HostDriver();
    ~HostDriver();

    // A failure, with a message for the user, when the bench or the trace file cannot be opened;
    // a trace file that is not a regular file (a pipe would wait for a reader) is refused.
    Result<void> Open(const std::string& benchFile, const std::string& traceFile);

    // Called with the reason whenever the simulated bench cannot save a chip's image as a handle
    // closes, on the closing thread, so the command that changed the chip can fail. The maker's
    // driver keeps no images and never calls it.
    void OnImageSaveFailure(std::function<void(const std::string& error)> handler);

    // With a trace, its lines of each named device path begin with the unit's name from now on.
    void NameUnitsInTrace(std::map<std::string, std::string> namesByPath);

    ProgrammerDriver& driver() { return *driver_; }
    Clock& clock() { return *clock_; }
    bool simulated() const { return bench_ != nullptr; }
    // The simulated unit at `path`; nothing on hardware, where no time is modelled.
    std::optional<UnitFigures> FiguresOf(const std::string& path) const;

private:
    std::unique_ptr<sim::SimulatedBench> bench_;
    std::unique_ptr<ProgrammerDriver> hardware_;
    SystemClock systemClock_;
    std::ofstream traceFile_;
    std::unique_ptr<TracingDriver> tracer_;
    ProgrammerDriver* driver_ = nullptr;
    Clock* clock_ = &systemClock_;
};

}  // namespace pellam

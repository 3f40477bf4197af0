#include "host_driver.h"

#include <filesystem>
#include <system_error>

#include "data/file_io.h"
#include "data/file_names.h"
#include "sim/simulated_bench.h"
#ifdef _WIN32
#include "link/win32_driver.h"
#endif

namespace pellam {

namespace {

// What keeps the named bench file from being read whole; empty when nothing does. A folder opens
// as a stream that reads as an empty bench, a pipe may wait for ever, and a read error looks like
// the end of the file: each would quietly start a bench other than the one named.
std::string BenchFileProblem(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(Utf8Path(path), error)) {
        return "is a folder, not a bench file";
    }
    if (ExistsButIsNotARegularFile(path)) {
        return "is not a regular file";
    }
    if (!ReadFileContents(path)) {
        return "cannot read the bench file";
    }
    return {};
}

}  // namespace

HostDriver::HostDriver() = default;
HostDriver::~HostDriver() = default;

Result<void> HostDriver::Open(const std::string& benchFile, const std::string& traceFile) {
    if (!benchFile.empty()) {
        if (const std::string problem = BenchFileProblem(benchFile); !problem.empty()) {
            return Fail(benchFile + ": " + problem);
        }
        Result<std::unique_ptr<sim::SimulatedBench>> loaded = sim::SimulatedBench::Load(benchFile);
        if (!loaded) {
            return Failure{loaded.error()};
        }
        bench_ = std::move(loaded).value();
    } else {
#ifdef _WIN32
        hardware_ = std::make_unique<Win32Driver>();
#else
        bench_ = sim::SimulatedBench::Default();  // no maker's driver here: the built-in bench
#endif
    }
    if (bench_) {
        driver_ = bench_.get();
        clock_ = &bench_->clock();
    } else {
        driver_ = hardware_.get();
    }
    if (!traceFile.empty()) {
        // A pipe or a device would make the open wait for a reader, maybe for ever.
        if (ExistsButIsNotARegularFile(traceFile)) {
            return Fail(traceFile + ": is not a regular file");
        }
        traceFile_.open(traceFile, std::ios::out | std::ios::trunc);
        if (!traceFile_) {
            return Fail("cannot write the trace file " + traceFile);
        }
        tracer_ = std::make_unique<TracingDriver>(*driver_, traceFile_);
        driver_ = tracer_.get();
    }
    return {};
}

std::optional<UnitFigures> HostDriver::FiguresOf(const std::string& path) const {
    if (!bench_) {
        return std::nullopt;
    }
    const auto figures = bench_->FiguresOf(path);
    if (!figures) {
        return std::nullopt;
    }
    return UnitFigures{figures->driverCalls, figures->microseconds};
}

void HostDriver::NameUnitsInTrace(std::map<std::string, std::string> namesByPath) {
    if (tracer_) {
        tracer_->NameUnits(std::move(namesByPath));
    }
}

void HostDriver::OnImageSaveFailure(std::function<void(const std::string& error)> handler) {
    if (bench_) {
        bench_->SetSaveFailureHandler(std::move(handler));
    }
}

}  // namespace pellam

#include "host_driver.h"

#include "sim/simulated_bench.h"
#ifdef _WIN32
#include "link/win32_driver.h"
#endif

namespace pellam {

HostDriver::HostDriver() = default;
HostDriver::~HostDriver() = default;

bool HostDriver::Open(const std::string& benchFile, const std::string& traceFile,
                      std::string& error) {
    if (!benchFile.empty()) {
        bench_ = sim::SimulatedBench::Load(benchFile, error);
        if (!bench_) {
            return false;
        }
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
        traceFile_.open(traceFile, std::ios::out | std::ios::trunc);
        if (!traceFile_) {
            error = "cannot write the trace file " + traceFile;
            return false;
        }
        tracer_ = std::make_unique<TracingDriver>(*driver_, traceFile_);
        driver_ = tracer_.get();
    }
    return true;
}

void HostDriver::OnImageSaveFailure(std::function<void(const std::string& error)> handler) {
    if (bench_) {
        bench_->SetSaveFailureHandler(std::move(handler));
    }
}

}  // namespace pellam

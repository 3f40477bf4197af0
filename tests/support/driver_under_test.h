// The driver the wire-trace tests run over the simulated bench: the bench itself, or on Windows
// the Win32 driver with the bench answering its system calls, so the same traces hold for its
// code.
#pragma once

#include "link/driver.h"
#ifdef _WIN32
#include "link/win32_driver.h"
#include "win32_bench_shim.h"
#endif

namespace pellam::testing {

#ifdef _WIN32
struct DriverUnderTest {
    explicit DriverUnderTest(ProgrammerDriver& bench) : shim(bench) {}

    Win32BenchShim shim;
    Win32Driver driver{Win32BenchShim::Api()};
};
#else
struct DriverUnderTest {
    explicit DriverUnderTest(ProgrammerDriver& bench) : driver(bench) {}

    ProgrammerDriver& driver;
};
#endif

}  // namespace pellam::testing

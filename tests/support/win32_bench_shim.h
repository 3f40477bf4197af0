// The Windows calls of the Win32 driver, answered in this process by a driver behind them (the
// simulated bench): a handle stands for one of the bench's, a failed request returns FALSE, an
// answer fills only what the request yields and says so in its byte count, and reads and writes
// report the bench's own counts. So the driver's codes, buffer sizes, handle checks and short
// transfers run as on a real system. New handles come from the newest shim.
#pragma once

#include "link/driver.h"
#include "link/win32_api.h"

namespace pellam::testing {

// How IOCTL_GET_NAME answers: all 8 bytes, or only the name's own (up to its first zero byte),
// as a buffered request may; the rest of the caller's buffer is then left as it was.
enum class NameAnswer { WholeBuffer, OwnLength };

class Win32BenchShim {
public:
    explicit Win32BenchShim(ProgrammerDriver& bench,
                            NameAnswer nameAnswer = NameAnswer::WholeBuffer);
    // Handles still open on the bench become invalid.
    ~Win32BenchShim();
    Win32BenchShim(const Win32BenchShim&) = delete;
    Win32BenchShim& operator=(const Win32BenchShim&) = delete;

    static const Win32Api& Api();

private:
    ProgrammerDriver& bench_;
};

}  // namespace pellam::testing

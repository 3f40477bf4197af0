// One unit's share of a device command: its own front end, session and connection, the command
// run over them, and what it came to (printed, logged, counted).
#pragma once

#include <exception>

#include "cli_job.h"
#include "host_driver.h"
#include "image_save_failures.h"
#include "link/device_list.h"
#include "production_log.h"

namespace pellam {

// The unit's command, on the unit's own thread; a chip image the bench could not save fails it.
// Whatever the run throws (no memory, a file system error) fails this unit alone: the other
// units of a gang run on.
UnitReport RunOnUnit(HostDriver& host, const DeviceList& programmers, const Job& job,
                     const UnitJob& unit, ImageSaveFailures& saveFailures) noexcept;

// The report of a unit whose run ended with `failure`, or whose thread could not start; said on
// standard error as well.
UnitReport failedUnit(const UnitJob& unit, const std::exception_ptr& failure) noexcept;

// What follows once every unit has finished, in unit order: a read's file, the log line and the
// result line. `interrupted` (Ctrl-C came before all had finished) keeps every read's file
// unwritten, so a stopped gang read leaves the user's files as they were.
void FinishUnit(const Job& job, ProductionLog& log, const DeviceList& programmers,
                const UnitJob& unit, bool interrupted, UnitReport& report);

}  // namespace pellam

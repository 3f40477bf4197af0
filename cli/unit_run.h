// One unit's share of a device command: its own front end, session and connection, the command
// run over them, and what it came to (printed, logged, counted).
#pragma once

#include "cli_job.h"
#include "host_driver.h"
#include "image_save_failures.h"
#include "link/device_list.h"

namespace pellam {

// The unit's command, on the unit's own thread; a chip image the bench could not save fails it.
UnitReport RunOnUnit(HostDriver& host, const DeviceList& programmers, Job& job, const UnitJob& unit,
                     ImageSaveFailures& saveFailures);

// What follows once every unit has finished, in unit order: a read's file, the log line and the
// result line. `interrupted` (Ctrl-C came before all had finished) keeps every read's file
// unwritten, so a stopped gang read leaves the user's files as they were.
void FinishUnit(Job& job, const DeviceList& programmers, const UnitJob& unit, bool interrupted,
                UnitReport& report);

}  // namespace pellam

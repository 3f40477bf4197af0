// One unit's share of a device command: its own front end, session and connection, the command
// run over them, and what it came to (printed, logged, counted).
#pragma once

#include "cli_job.h"
#include "host_driver.h"
#include "link/device_list.h"

namespace pellam {

UnitReport RunOnUnit(HostDriver& host, const clDevName& programmers, Job& job, const UnitJob& unit);

}  // namespace pellam

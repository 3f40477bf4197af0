// Carries out one pellam-cli command over the programmers the host driver reaches.
#pragma once

#include "cli_options.h"

namespace pellam {

int RunCli(const CliOptions& options);

}  // namespace pellam

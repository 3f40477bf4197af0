// The driver the program starts on, chosen from the command line before the window exists.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "host_driver.h"

namespace pellam {

// The driver the command line asks for; failing that the same bench without the trace, then the
// default bench (or the maker's driver), so that the program always starts. Each problem of the
// command line, and what was dropped, is told through `tell` in the window's language.
std::unique_ptr<HostDriver> OpenStartupDriver(const CommandLine& commandLine,
                                              const std::function<void(const QString&)>& tell);

}  // namespace pellam

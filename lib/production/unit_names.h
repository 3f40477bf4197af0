// How the front ends name the attached programmers to the user, and how -p picks them: every unit
// gets a label no other unit shares, so no line, log entry or hint can point at the wrong chip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "link/device_list.h"
#include "production/exit_codes.h"
#include "ui/messages.h"

namespace pellam {

// The name with its control characters as \xNN, so a unit's name cannot move the cursor or
// break a line of the output.
std::string EscapedName(std::string_view name);

// The model's name ("BRASK-10") of a unit of the list; "" for no unit.
std::string ModelName(const DeviceList& programmers, int index);

// One label per unit of the list: its escaped name, with "#index" when another unit shows the
// same name.
std::vector<std::string> UnitLabels(const DeviceList& programmers);

// The units -p names: "all"; an index when the value is all digits; else the unit whose label or
// escaped name it is, "name:" before it forcing a name. A name two units share picks neither.
// Fails with kExitNoProgrammer for no such unit, kExitUsage for a name that picks several.
Result<std::vector<int>, CodedError> ChooseUnits(const std::string& programmer,
                                                 const DeviceList& programmers,
                                                 const MessageTexts& texts);

// The entries of a job's programmer list, "U0, U1", each a -p value; blanks around them dropped.
std::vector<std::string> ProgrammerEntries(const std::string& list);

// The -p value that picks the unit at `index` and no other: its name when that does, else the
// index.
std::string SelectorFor(int index, const DeviceList& programmers);

}  // namespace pellam

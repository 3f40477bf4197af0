// The BRASK-10: control words sent as they are, the supply switched by a mode bit, no voltage
// choice.
#pragma once

#include "link/programmer_model.h"

namespace pellam {

const ProgrammerModel& Brask10Model();

}  // namespace pellam

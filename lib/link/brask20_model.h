// The BRASK-20: the BRASK-10's control words translated to its own line and mode images, the
// supply switched on at a chosen voltage, and a name of its own.
#pragma once

#include <cstdint>

#include "link/programmer_model.h"

namespace pellam {

// What a BRASK-20 receives for a BRASK-10 control word: line image A and mode image B.
struct Brask20Images {
    std::uint16_t lines;
    std::uint16_t mode;
};
Brask20Images TranslateWord(std::uint16_t word);

const ProgrammerModel& Brask20Model();

}  // namespace pellam

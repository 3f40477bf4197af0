// Everything one front end needs to drive programmers: the programmer list, one connection, the
// chip operations and the whole-chip commands, wired to that front end's ports.
#pragma once

#include <atomic>

#include "chips/chip_operations.h"
#include "chips/device_commands.h"
#include "link/clock.h"
#include "link/connection.h"
#include "link/device_list.h"
#include "link/driver.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

class DeviceSession {
public:
    DeviceSession(ProgrammerDriver& driver, Clock& clock, UserInterface& ui,
                  const Selection& selection, MessageTexts texts)
        : texts(texts),
          connection(driver, programmers, selection, ui, this->texts, clock),
          chips(connection.bus(), ui, this->texts, cancelRequested),
          commands(connection, chips, ui, this->texts, cancelRequested) {}

    const MessageTexts texts;
    std::atomic<bool> cancelRequested = false;
    DeviceList programmers;
    Connection connection;
    ChipOperations chips;
    DeviceCommands commands;
};

}  // namespace pellam

// The whole-chip commands: read, write, compare, and write followed by compare, each over one
// connection, with the results shown through the front end. Every device command runs under one
// guard that keeps the rest of the front end from disturbing it.
#pragma once

#include <atomic>
#include <functional>

#include "chips/changed_only_write.h"
#include "chips/chip_operations.h"
#include "data/data_buffer.h"
#include "link/connection.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

enum class CommandOutcome {
    Done,          // the whole range was done (for a compare: no difference)
    NotConnected,  // no programmer, or its supply could not be switched
    Cancelled,     // the user cancelled
    Failed,        // a short read, write or compare read: the chip stopped answering or never
                   // became ready
    Differences,   // the compare found differences or was aborted at one
};

class DeviceCommands {
public:
    DeviceCommands(Connection& connection, ChipOperations& chips, UserInterface& ui,
                   const MessageTexts& texts, std::atomic<bool>& cancelRequested);

    // Each command works on the chip type it is given, connected for it.

    CommandOutcome ReadWholeChip(const ChipTypeInfo& chip, DataBuffer& buffer);
    CommandOutcome WriteWholeChip(const ChipTypeInfo& chip, const DataBuffer& buffer);
    CommandOutcome CompareWholeChip(const ChipTypeInfo& chip, const DataBuffer& buffer);
    CommandOutcome WriteAndVerifyWholeChip(const ChipTypeInfo& chip, const DataBuffer& buffer);

    // One range of the chip against the same range of the buffer, as the area access dialog
    // does it: failures of the read and the write in a message box. The caller checks the range.
    CommandOutcome ReadRange(const ChipTypeInfo& chip, DataBuffer& buffer, int start, int length);
    CommandOutcome WriteRange(const ChipTypeInfo& chip, const DataBuffer& buffer, int start,
                              int length);
    CommandOutcome CompareRange(const ChipTypeInfo& chip, const DataBuffer& buffer, int start,
                                int length);
    // The range written, then compared over the same connection, as the whole chip is.
    CommandOutcome WriteAndVerifyRange(const ChipTypeInfo& chip, const DataBuffer& buffer,
                                       int start, int length);

    // The range read first, then only its pages (words on 3-wire chips) that differ from the
    // buffer written, with the frames of a normal write; with `verify`, only those are compared
    // afterwards, since the first read has compared the rest. `counts` says what was found.
    CommandOutcome WriteChangedOnly(const ChipTypeInfo& chip, const DataBuffer& buffer, int start,
                                    int length, bool verify, ChangedUnits& counts);

    // A short exchange of a dialog (status register, erase, identifier...) over one connection
    // and under the guard: connects, runs `exchange`, releases. NotConnected when another
    // command runs or the programmer could not be connected (the user has been told).
    CommandOutcome RunExchange(const ChipTypeInfo& chip, const std::function<void()>& exchange);

    // True while a device command runs; front ends ignore input that could disturb it.
    bool IsRunning() const { return running_; }
    const MessageTexts& texts() const { return texts_; }

private:
    class Guard;
    // Connects and runs `command` under the guard; NotConnected when another command runs or
    // the programmer could not be connected. `command` releases the programmer itself.
    CommandOutcome Connected(const ChipTypeInfo& chip,
                             const std::function<CommandOutcome()>& command);
    CommandOutcome CompareConnected(const ChipTypeInfo& chip, const DataBuffer& buffer);
    CommandOutcome CompareRangeConnected(const ChipTypeInfo& chip, const DataBuffer& buffer,
                                         int start, int length);
    // A range the chip did not finish: the message in a box, unless the user cancelled.
    CommandOutcome ShortOutcome(int messageId);
    // A whole-chip write that ended short: said in the status text, unless the user cancelled.
    CommandOutcome WriteShort();

    Connection& connection_;
    ChipOperations& chips_;
    UserInterface& ui_;
    const MessageTexts& texts_;
    std::atomic<bool>& cancelRequested_;
    bool running_ = false;
};

}  // namespace pellam

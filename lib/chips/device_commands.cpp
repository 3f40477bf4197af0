/*
 * Runs each device command as one connected session and turns its result into an outcome and a
 * message. Connected turns a command away while another runs, connects the programmer, sets up the
 * Guard and calls the command's lambda, which has to release the programmer on each way out. The
 * lambdas compare the byte count from the chip operations with the count they asked for, and a
 * shortfall becomes Cancelled or Failed according to the shared cancel flag. Whole-chip writes
 * report an error in the status text, range writes in a message box.
 */
#include "chips/device_commands.h"

#include <vector>

#include "catalogue/catalogue.h"
#include "chips/special_functions.h"

namespace pellam {

// Switches off everything that could disturb a device command for as long as it runs.
class DeviceCommands::Guard {
public:
    // The flag is set first, so IsRunning already answers true while the front end disables its
    // commands.
    explicit Guard(DeviceCommands& commands) : commands_(commands) {
        commands_.running_ = true;
        commands_.ui_.DisableDeviceCommands();
    }
    // As a destructor this also runs when an exception unwinds through the command, so the front
    // end does not stay disabled.
    ~Guard() {
        commands_.running_ = false;
        commands_.ui_.EnableDeviceCommands();
    }
    // A copy's destructor would end the guarded state while the original is still in force.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    DeviceCommands& commands_;
};

DeviceCommands::DeviceCommands(Connection& connection, ChipOperations& chips, UserInterface& ui,
                               const MessageTexts& texts, std::atomic<bool>& cancelRequested)
    : connection_(connection),
      chips_(chips),
      ui_(ui),
      texts_(texts),
      cancelRequested_(cancelRequested) {}

CommandOutcome DeviceCommands::Connected(const ChipTypeInfo& chip,
                                         const std::function<CommandOutcome()>& command) {
    // The running flag is tested first, so a nested request does not touch the connection that the
    // current command is using.
    if (running_ || !connection_.ConnectProgrammer(chip)) {
        return CommandOutcome::NotConnected;
    }
    // Lives until the lambda has returned, so messages shown inside it appear while other device
    // commands are still disabled.
    Guard guard(*this);
    return command();
}

CommandOutcome DeviceCommands::ReadWholeChip(const ChipTypeInfo& chip, DataBuffer& buffer) {
    return Connected(chip, [&] {
        ui_.SetStatusText("");
        const int size = chip.size;
        // Reads straight into the caller's buffer, so a read that ends short has already replaced
        // part of its contents.
        int n = chips_.ReadChip(chip, 0, buffer.data(), size, true);
        // Released before the outcome is chosen, since ShortOutcome may open a message box, which
        // would hold up the release.
        connection_.ReleaseProgrammer(true);
        CommandOutcome outcome = n == size ? CommandOutcome::Done : ShortOutcome(kDataReadError);
        ui_.RefreshView();  // the bytes read so far are shown, also after a failure
        return outcome;
    });
}

CommandOutcome DeviceCommands::WriteWholeChip(const ChipTypeInfo& chip, const DataBuffer& buffer) {
    return Connected(chip, [&] {
        ui_.SetStatusText("");
        const int size = chip.size;
        int n = chips_.WriteChip(chip, 0, buffer.data(), size, true);
        connection_.ReleaseProgrammer(true);
        return n == size ? CommandOutcome::Done : WriteShort();
    });
}

CommandOutcome DeviceCommands::CompareWholeChip(const ChipTypeInfo& chip,
                                                const DataBuffer& buffer) {
    return Connected(chip, [&] {
        ui_.SetStatusText("");
        return CompareConnected(chip, buffer);
    });
}

CommandOutcome DeviceCommands::WriteAndVerifyWholeChip(const ChipTypeInfo& chip,
                                                       const DataBuffer& buffer) {
    return Connected(chip, [&] {
        ui_.SetStatusText("");
        const int size = chip.size;
        int n = chips_.WriteChip(chip, 0, buffer.data(), size, true);
        // A short write is not compared, and the programmer has to be released here because
        // CompareConnected is not reached.
        if (n != size) {
            connection_.ReleaseProgrammer(true);
            return WriteShort();
        }
        ui_.SetStatusText("");
        return CompareConnected(chip, buffer);  // on the same connection
    });
}

// Expects a connected programmer and releases it on each path, so callers must not. The read
// failure is tested before the equal count, because a chunk that never arrived also lowers that
// count and would pass for a difference.
CommandOutcome DeviceCommands::CompareConnected(const ChipTypeInfo& chip,
                                                const DataBuffer& buffer) {
    const int size = chip.size;
    VerifyResult result = chips_.VerifyChip(chip, 0, buffer.data(), size, true);
    if (result.readFailed) {
        connection_.ReleaseProgrammer(true);
        ui_.RefreshView();
        return ShortOutcome(kDataReadError);
    }
    if (result.equal == size) {
        connection_.ReleaseProgrammer(true);
        ui_.SetStatusText(texts_.MessageText(kDataCompareOk));
        ui_.ShowMessage(texts_.MessageText(kNoErrorFound));
        ui_.RefreshView();
        return CommandOutcome::Done;
    }
    // Copied before the front end calls and the release, so a change of the flag during them
    // cannot alter the outcome.
    bool cancelled = cancelRequested_;
    ui_.SetStatusText(texts_.MessageText(kDataCompareError));
    ui_.RefreshView();
    connection_.ReleaseProgrammer(true);
    return cancelled ? CommandOutcome::Cancelled : CommandOutcome::Differences;
}

CommandOutcome DeviceCommands::RunExchange(const ChipTypeInfo& chip,
                                           const std::function<void()>& exchange) {
    return Connected(chip, [&] {
        // The exchange returns nothing, so Done means only that it ran. Its own result has to
        // leave through what it captures.
        exchange();
        connection_.ReleaseProgrammer(true);
        return CommandOutcome::Done;
    });
}

CommandOutcome DeviceCommands::ShortOutcome(int messageId) {
    // Each chip operation clears the flag as it starts, so a flag set here belongs to the
    // operation that just ended short.
    if (cancelRequested_) {
        return CommandOutcome::Cancelled;
    }
    ui_.ShowMessage(texts_.MessageText(messageId));
    return CommandOutcome::Failed;
}

CommandOutcome DeviceCommands::WriteShort() {
    if (cancelRequested_) {
        return CommandOutcome::Cancelled;
    }
    ui_.SetStatusText(texts_.MessageText(kDataWriteError));
    return CommandOutcome::Failed;
}

CommandOutcome DeviceCommands::ReadRange(const ChipTypeInfo& chip, DataBuffer& buffer, int start,
                                         int length) {
    return Connected(chip, [&] {
        // ReadChip stores its first byte at the destination, so the buffer is offset by start.
        // Writes and compares index a whole image by chip address and get the buffer's beginning
        // instead.
        int n = chips_.ReadChip(chip, start, buffer.data() + start, length, true);
        ui_.RefreshView();
        connection_.ReleaseProgrammer(true);
        return n == length ? CommandOutcome::Done : ShortOutcome(kDataReadError);
    });
}

CommandOutcome DeviceCommands::WriteRange(const ChipTypeInfo& chip, const DataBuffer& buffer,
                                          int start, int length) {
    return Connected(chip, [&] {
        int n = chips_.WriteChip(chip, start, buffer.data(), length, true);
        connection_.ReleaseProgrammer(true);
        return n == length ? CommandOutcome::Done : ShortOutcome(kDataWriteError);
    });
}

CommandOutcome DeviceCommands::CompareRange(const ChipTypeInfo& chip, const DataBuffer& buffer,
                                            int start, int length) {
    return Connected(chip, [&] { return CompareRangeConnected(chip, buffer, start, length); });
}

CommandOutcome DeviceCommands::WriteAndVerifyRange(const ChipTypeInfo& chip,
                                                   const DataBuffer& buffer, int start,
                                                   int length) {
    return Connected(chip, [&] {
        int n = chips_.WriteChip(chip, start, buffer.data(), length, true);
        if (n != length) {
            connection_.ReleaseProgrammer(true);
            return ShortOutcome(kDataWriteError);
        }
        // Releases the programmer itself, so this path does not.
        return CompareRangeConnected(chip, buffer, start, length);
    });
}

CommandOutcome DeviceCommands::CompareRangeConnected(const ChipTypeInfo& chip,
                                                     const DataBuffer& buffer, int start,
                                                     int length) {
    VerifyResult result = chips_.VerifyChip(chip, start, buffer.data(), length, true);
    CommandOutcome outcome = CommandOutcome::Done;
    if (result.readFailed) {
        outcome = ShortOutcome(kDataReadError);
    } else if (result.equal == length) {
        ui_.ShowMessage(texts_.MessageText(kNoErrorFound));
    } else {
        // Reached only when the chunks that were read arrived in full, so the shortfall comes from
        // a cancel or from differing bytes.
        outcome = cancelRequested_ ? CommandOutcome::Cancelled : CommandOutcome::Differences;
    }
    ui_.RefreshView();
    connection_.ReleaseProgrammer(true);
    return outcome;
}

// Reads the range, finds the units that differ, checks block protection on SPI chips, then writes
// the runs and, if asked, verifies them. For 128 bytes from 0 with 32-byte pages, where only the
// pages at 32 and 64 differ, there is one run of 64 bytes from 32, with two units changed and two
// unchanged.
CommandOutcome DeviceCommands::WriteChangedOnly(const ChipTypeInfo& chip, const DataBuffer& buffer,
                                                int start, int length, bool verify,
                                                ChangedUnits& counts) {
    return Connected(chip, [&] {
        // Holds just the range, so its first byte belongs to address start, while the buffer is
        // indexed by chip address.
        std::vector<std::uint8_t> held(static_cast<std::size_t>(length));
        if (chips_.ReadChip(chip, start, held.data(), length, true) != length) {
            connection_.ReleaseProgrammer(true);
            return ShortOutcome(kDataReadError);
        }
        const int unitSize = ChangedOnlyUnitSize(chip);
        // Assigned only after a full read, so a failed read leaves the caller's counts as they
        // were.
        counts = FindChangedUnits(held.data(), buffer.data(), start, length, unitSize);
        const bool threeWire = chip.family->threeWire;
        // Without runs the status register is not needed, and the loops below have nothing to do.
        if (!threeWire && !counts.runs.empty()) {
            // A protected page takes its frames and keeps its old bytes: looked at before any.
            const std::optional<std::uint8_t> status = ReadStatusRegister(connection_.bus());
            if (!status) {
                connection_.ReleaseProgrammer(true);
                return ShortOutcome(kDataReadError);
            }
            // Runs are in rising address order, so the last one ends highest, and protection
            // reaches from its first address to the chip's end. If that is 0x180, a last run of
            // 0x40 bytes from 0x160 ends at 0x1A0 and stops the whole write.
            const AddressRun& last = counts.runs.back();
            if (ProtectedFrom(chip.size, *status) < last.start + last.length) {
                // No message is shown here; the caller learns the reason from this field.
                counts.protectingStatus = status;
                connection_.ReleaseProgrammer(true);
                return CommandOutcome::Failed;
            }
        }
        for (const AddressRun& run : counts.runs) {
            // A 3-wire write ends with write disable, and only connecting enables it again.
            const bool enabled = !threeWire || connection_.bus().WriteEnable();
            // A failed enable counts as zero bytes written and leaves by the short-write exit
            // below.
            const int written =
                enabled ? chips_.WriteChip(chip, run.start, buffer.data(), run.length, true) : 0;
            // Added before the length is checked, so units completed in a run that broke off are
            // still counted.
            counts.written += WholeUnitsWritten(run.start, run.length, written, unitSize);
            if (written != run.length) {
                connection_.ReleaseProgrammer(true);
                return ShortOutcome(kDataWriteError);
            }
        }
        CommandOutcome outcome = CommandOutcome::Done;
        // Stops at the first run with differences, as a compare aborted at one does.
        for (std::size_t i = 0; verify && i < counts.runs.size(); ++i) {
            const AddressRun& run = counts.runs[i];
            const VerifyResult result =
                chips_.VerifyChip(chip, run.start, buffer.data(), run.length, true);
            if (result.readFailed) {
                connection_.ReleaseProgrammer(true);
                return ShortOutcome(kDataReadError);
            }
            if (result.equal != run.length) {
                outcome =
                    cancelRequested_ ? CommandOutcome::Cancelled : CommandOutcome::Differences;
                break;
            }
        }
        // With verify and no runs this still reports success, since the first read found each unit
        // equal.
        if (verify && outcome == CommandOutcome::Done) {
            ui_.ShowMessage(texts_.MessageText(kNoErrorFound));
        }
        ui_.RefreshView();
        connection_.ReleaseProgrammer(true);
        return outcome;
    });
}

}  // namespace pellam

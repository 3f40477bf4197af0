// One TOLV programmer box on the simulated bench, with the chip in its socket. It keeps what
// the control requests set (lines, mode, supply, voltage, enable, read length), passes the
// bytes of reads and writes to the chip when the chip can see the bus, and plays the faults it
// is given. All members are safe to call from several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "chip_model.h"
#include "unit_model.h"

namespace pellam::sim {

struct UnitFaults {
    bool failOpen = false;
    std::vector<std::uint32_t> failingRequests;  // control codes that always fail
    std::optional<int> shortReads;               // at most this many bytes per read
    std::optional<int> shortWrites;              // at most this many bytes per write, the rest lost
    std::optional<std::int64_t> stopAfterBytes;  // reads deliver nothing after this many bytes
    bool neverReady = false;                     // a write cycle, once started, never ends
    std::optional<std::int64_t> unplugAfter;     // transfers before the unit drops off the bus
    bool nameFails = false;                      // IOCTL_GET_NAME fails
};

// What the control requests have set, and what follows from it.
struct UnitState {
    UnitRegisters registers;
    int readLength = 0;  // bytes the next reads may still deliver
    bool supplyOn = false;
    bool chipSelectAsserted = false;
    std::optional<BusKind> bus;  // the bus the unit drives, when its settings name one
};

class SimulatedUnit {
public:
    SimulatedUnit(UnitModel model, int number);

    UnitModel model() const { return model_; }
    int number() const { return number_; }
    std::string path() const;

    // "" empties the socket; false for an unknown chip name. The identifier overrides the
    // chip type's own for the parts that answer the identifier read.
    bool InsertChip(std::string_view chipName, const ChipTiming& timing,
                    std::optional<std::uint16_t> identifier = std::nullopt);
    std::string chipName() const;  // "" for an empty socket
    // At most 8 characters (false otherwise); "" reports an empty name.
    bool SetName(std::string name);
    // Replaces the faults and starts their byte and transfer counts afresh.
    void SetFaults(UnitFaults faults);
    UnitFaults faults() const;

    UnitState state() const;
    std::vector<std::uint8_t> ChipMemory() const;  // empty for an empty socket
    bool SetChipMemory(std::span<const std::uint8_t> contents);

    // The image file keeps the chip's contents between runs.
    void SetImageFile(std::filesystem::path path);
    Result<void> LoadImage();  // a missing file leaves the chip as it is
    Result<void> SaveImageIfChanged();

    bool plugged() const;
    void Unplug();

    // Driver side: the bench passes the calls made on this unit's handles.
    bool Open();
    bool Control(std::uint32_t code, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                 std::int64_t nowUs);
    int Write(std::span<const std::uint8_t> bytes, std::int64_t nowUs);
    int Read(std::span<std::uint8_t> bytes, std::int64_t nowUs);

private:
    struct Levels {
        bool powered;
        bool selected;
    };

    bool CountTransfer();
    bool Apply(std::uint32_t code, std::uint16_t value);
    bool Query(std::uint32_t code, std::span<std::uint8_t> out, std::int64_t nowUs) const;
    void FollowLevels(Levels before, std::int64_t nowUs);
    Levels CurrentLevels() const { return {SupplyOn(), ChipSeesBus()}; }
    bool SupplyOn() const;
    bool ChipSelectAsserted() const;
    std::optional<BusKind> Bus() const;
    bool BusMatchesChip() const;
    bool ChipSeesBus() const;

    const UnitModel model_;
    const int number_;
    mutable std::mutex mutex_;
    std::unique_ptr<ChipModel> chip_;
    std::string name_;
    UnitFaults faults_;
    std::filesystem::path imageFile_;
    UnitRegisters registers_;
    int readLength_ = 0;
    bool plugged_ = true;
    std::int64_t transfers_ = 0;
    std::int64_t bytesDelivered_ = 0;
};

}  // namespace pellam::sim

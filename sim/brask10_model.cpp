// BRASK-10: a line word and a mode word, the supply switched by the mode, no name.
#include "link/driver.h"
#include "unit_model.h"

namespace pellam::sim {
namespace {

constexpr std::uint16_t kLineChipSelect = 0x0004;  // 1 = selected
constexpr std::uint16_t kLineThreeWire = 0x0020;   // data lines joined for 3-wire parts
constexpr std::uint16_t kModeSpi = 0x0008;
constexpr std::uint16_t kModeThreeWire = 0x0040;
constexpr std::uint16_t kModeSupply = 0x0200;

class Brask10 final : public SimulatedModel {
public:
    std::string_view name() const override { return "BRASK-10"; }
    std::string Path(int number) const override { return Brask10Path(number); }
    bool HasName() const override { return false; }

    // An accepted code replaces its whole word, so a caller changing one bit must send the others
    // along with it. An unknown code returns false and leaves the registers as they were.
    bool Apply(std::uint32_t code, std::uint16_t value, UnitRegisters& registers) const override {
        switch (code) {
            case IOCTL_SET_LINES:
                registers.lines = value;
                return true;
            case IOCTL_SET_MODE:
                registers.mode = value;
                return true;
            default:
                return false;
        }
    }
    bool SupplyOn(const UnitRegisters& registers) const override {
        return (registers.mode & kModeSupply) != 0;
    }
    bool ChipSelectAsserted(const UnitRegisters& registers) const override {
        return (registers.lines & kLineChipSelect) != 0;
    }
    // The answer draws on both words, so a write to either can change the bus.
    std::optional<BusKind> Bus(const UnitRegisters& registers) const override {
        return BusNamedBy((registers.mode & kModeSpi) != 0, (registers.mode & kModeThreeWire) != 0,
                          (registers.lines & kLineThreeWire) != 0);
    }
};

}  // namespace

// The model has no fields, as what a unit remembers is in its UnitRegisters, so units can share
// this one instance.
const SimulatedModel& SimulatedBrask10() {
    static const Brask10 model;
    return model;
}

}  // namespace pellam::sim

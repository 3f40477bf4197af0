// BRASK-20: a line image and a mode register, a supply voltage and enable of its own, and a
// name it reports.
#include "link/driver.h"
#include "unit_model.h"

namespace pellam::sim {
namespace {

// 0x0008 is chip select in the line image but SPI in the mode register, so each mask must be
// tested against its own word.
constexpr std::uint16_t kLineThreeWire = 0x0004;
constexpr std::uint16_t kLineChipSelectReleased = 0x0008;  // 0 = selected
constexpr std::uint16_t kModeSupply = 0x0001;
constexpr std::uint16_t kModeThreeWire = 0x0004;
constexpr std::uint16_t kModeSpi = 0x0008;
constexpr std::uint16_t kHighestVoltageCode = 4;  // 1.8, 2.5, 3.3, 5.0 V

class Brask20 final : public SimulatedModel {
public:
    std::string_view name() const override { return "BRASK-20"; }
    std::string Path(int number) const override { return Brask20Path(number); }
    bool HasName() const override { return true; }

    bool Apply(std::uint32_t code, std::uint16_t value, UnitRegisters& registers) const override {
        switch (code) {
            case IOCTL_SET_VOLTAGE:
                // A code above 4 is refused before the store, so the previous voltage stays in
                // force. Code 0 is accepted and makes SupplyOn false.
                if (value > kHighestVoltageCode) {
                    return false;
                }
                registers.voltage = value;
                return true;
            case IOCTL_SET_ENABLE:
                registers.enable = value;
                return true;
            // These two are acknowledged but change no register, so they succeed without affecting
            // supply, chip select or bus.
            case IOCTL_SET_PARAM_3:
            case IOCTL_SET_PARAM_4:
                return true;
            case IOCTL_SET_LINES_20:
                registers.lines = value;
                return true;
            case IOCTL_SET_MODE_20:
                registers.mode = value;
                return true;
            default:
                return false;
        }
    }
    // Both conditions must hold, in whichever order they were set: mode 0x0009 with voltage 0 is
    // off, with voltage 3 it is on.
    bool SupplyOn(const UnitRegisters& registers) const override {
        return (registers.mode & kModeSupply) != 0 && registers.voltage != 0;
    }
    bool ChipSelectAsserted(const UnitRegisters& registers) const override {
        return (registers.lines & kLineChipSelectReleased) == 0;
    }
    std::optional<BusKind> Bus(const UnitRegisters& registers) const override {
        return BusNamedBy((registers.mode & kModeSpi) != 0, (registers.mode & kModeThreeWire) != 0,
                          (registers.lines & kLineThreeWire) != 0);
    }
};

}  // namespace

// Built on the first call and kept until the program exits, so callers may hold the reference.
const SimulatedModel& SimulatedBrask20() {
    static const Brask20 model;
    return model;
}

}  // namespace pellam::sim

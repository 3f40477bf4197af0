// What sets one programmer model apart as the simulator plays it: its device paths, the requests
// of its own and what its registers mean. One class per model, each in a file of its own; the
// table in unit_model.cpp lists them, in the order of UnitModel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chip_types.h"

namespace pellam::sim {

enum class UnitModel { Brask10, Brask20 };
inline constexpr std::size_t kUnitModelCount = 2;

// What the control requests have set.
struct UnitRegisters {
    std::uint16_t lines = 0;    // BRASK-10 line word or BRASK-20 line image
    std::uint16_t mode = 0;     // BRASK-10 mode word or BRASK-20 mode register
    std::uint16_t voltage = 0;  // BRASK-20 voltage code
    std::uint16_t enable = 0;   // BRASK-20 enable
};

class SimulatedModel {
public:
    virtual ~SimulatedModel() = default;

    virtual std::string_view name() const = 0;  // as bench files name it: "BRASK-10"
    virtual std::string Path(int number) const = 0;
    // Answers IOCTL_GET_NAME; only such units take a name in a bench file.
    virtual bool HasName() const = 0;
    // A request of this model's own into `registers`: false for one it does not know or a value
    // it refuses.
    virtual bool Apply(std::uint32_t code, std::uint16_t value, UnitRegisters& registers) const = 0;
    virtual bool SupplyOn(const UnitRegisters& registers) const = 0;
    virtual bool ChipSelectAsserted(const UnitRegisters& registers) const = 0;
    // The bus the registers drive, when they name one.
    virtual std::optional<BusKind> Bus(const UnitRegisters& registers) const = 0;
};

std::span<const UnitModel> UnitModels();
const SimulatedModel& ModelOf(UnitModel model);
// The model a bench file names, in any letter case.
std::optional<UnitModel> UnitModelNamed(std::string_view name);

// A bus when the mode and the lines agree on one: SPI, or 3-wire with the data lines joined.
std::optional<BusKind> BusNamedBy(bool spi, bool threeWire, bool linesJoined);

// The models, each defined in its own file.
const SimulatedModel& SimulatedBrask10();
const SimulatedModel& SimulatedBrask20();

}  // namespace pellam::sim

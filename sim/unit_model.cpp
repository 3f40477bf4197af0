/*
 * Maps UnitModel values to their model objects and bench-file names, and turns decoded register
 * flags into a bus. ModelOf indexes kModels by enum value; UnitModelNamed searches through it.
 */
#include "unit_model.h"

#include <array>

namespace pellam::sim {
namespace {

// In the order of UnitModel.
constexpr std::array kModels{SimulatedBrask10, SimulatedBrask20};
constexpr std::array kUnitModels{UnitModel::Brask10, UnitModel::Brask20};
// Checks only the counts: entries swapped in kModels would still compile and make ModelOf return
// the wrong model.
static_assert(kModels.size() == kUnitModelCount && kUnitModels.size() == kUnitModelCount);

}  // namespace

std::span<const UnitModel> UnitModels() {
    return kUnitModels;
}

const SimulatedModel& ModelOf(UnitModel model) {
    return kModels[static_cast<std::size_t>(model)]();
}

std::optional<UnitModel> UnitModelNamed(std::string_view name) {
    for (const UnitModel model : kUnitModels) {
        if (EqualsIgnoringCase(name, ModelOf(model).name())) {
            return model;
        }
    }
    return std::nullopt;
}

// Contradictory flags name no bus, for example SPI with the data lines joined.
std::optional<BusKind> BusNamedBy(bool spi, bool threeWire, bool linesJoined) {
    if (spi && !threeWire && !linesJoined) {
        return BusKind::Spi;
    }
    if (threeWire && !spi && linesJoined) {
        return BusKind::ThreeWire;
    }
    return std::nullopt;
}

}  // namespace pellam::sim

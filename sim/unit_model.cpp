#include "unit_model.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pellam::sim {
namespace {

// In the order of UnitModel.
constexpr std::array kModels{SimulatedBrask10, SimulatedBrask20};
constexpr std::array kUnitModels{UnitModel::Brask10, UnitModel::Brask20};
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
        const std::string_view known = ModelOf(model).name();
        if (std::ranges::equal(name, known, [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            })) {
            return model;
        }
    }
    return std::nullopt;
}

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

/*
 * Holds what the models share: the voltage choices and their codes, a default unit name, and the
 * list of models.
 */
#include "link/programmer_model.h"

#include "link/brask10_model.h"
#include "link/brask20_model.h"

namespace pellam {

std::string SupplyVoltageChoices() {
    std::string choices;
    for (const SupplyVoltage& voltage : kSupplyVoltages) {
        choices.append(choices.empty() ? "" : ", ").append(voltage.volts);
    }
    return choices;
}

std::uint16_t VoltageCode(int voltageRow) {
    // A row outside the list, such as -1 or 4, falls back to row 2 and so gives code 3.
    const bool chosen = voltageRow >= 0 && voltageRow < static_cast<int>(kSupplyVoltages.size());
    return kSupplyVoltages[static_cast<std::size_t>(chosen ? voltageRow : kDefaultVoltageRow)].code;
}

std::string ProgrammerModel::UnitName(ProgrammerDriver& /*driver*/, DeviceHandle /*handle*/,
                                      int deviceNumber) const {
    return std::string(name()) + "-" + std::to_string(deviceNumber);
}

std::span<const ProgrammerModel* const> ProgrammerModels() {
    // Static, because the returned span only points into this array.
    static const std::array models{&Brask10Model(), &Brask20Model()};
    return models;
}

}  // namespace pellam

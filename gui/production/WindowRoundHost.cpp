#include "production/WindowRoundHost.h"

#include <utility>

namespace pellam {

WindowRoundHost::WindowRoundHost(ProgrammerDriver& driver, Clock& clock,
                                 ImageSaveFailures& saveFailures, const MessageTexts& texts,
                                 QObject* parent)
    : QObject(parent), driver_(driver), clock_(clock), saveFailures_(saveFailures), texts_(texts) {}

// A unit shows only its state on its tile: every message of its commands is kept from the window,
// and a verify runs on over differences so that all of them are counted.
std::unique_ptr<UserInterface> WindowRoundHost::InterfaceFor(const RoundUnit&) {
    return std::make_unique<SilentInterface>();
}

void WindowRoundHost::Say(const RoundUnit& unit, UnitChannel, const std::string& text) {
    emit said(unit.index, QString::fromStdString(text));
}

void WindowRoundHost::UnitStarted(const RoundUnit& unit) {
    emit unitStarted(unit.index);
}

void WindowRoundHost::UnitProgress(const RoundUnit& unit, int percent) {
    const std::lock_guard lock(progressMutex_);
    progress_[unit.index] = percent;
}

std::map<int, int> WindowRoundHost::TakeProgress() {
    const std::lock_guard lock(progressMutex_);
    return std::exchange(progress_, {});
}

void WindowRoundHost::UnitSettled(const RoundUnit& unit, const UnitReport& report) {
    emit unitSettled(unit.index, report.code == kExitSuccess,
                     QString::fromStdString(ResultText(texts_, report)),
                     unit.serial ? static_cast<qint64>(*unit.serial) : -1);
}

}  // namespace pellam

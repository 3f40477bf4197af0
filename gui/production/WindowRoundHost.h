// The window's front end for a production round. The units run on threads of their own and
// report through queued signals only, so nothing of the window is touched off its thread; their
// progress is kept here for the window to sample, since a signal for every step would cost the
// window more than the round.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <mutex>

#include "production/image_save_failures.h"
#include "production/production_round.h"

namespace pellam {

class WindowRoundHost final : public QObject, public RoundHost {
    Q_OBJECT

public:
    WindowRoundHost(ProgrammerDriver& driver, Clock& clock, ImageSaveFailures& saveFailures,
                    const MessageTexts& texts, QObject* parent = nullptr);

    ProgrammerDriver& driver() override { return driver_; }
    Clock& clock() override { return clock_; }
    std::unique_ptr<UserInterface> InterfaceFor(const RoundUnit& unit) override;
    void Say(const RoundUnit& unit, UnitChannel channel, const std::string& text) override;
    void UnitStarted(const RoundUnit& unit) override;
    void UnitProgress(const RoundUnit& unit, int percent) override;
    std::vector<std::string> TakeImageSaveFailures() override { return saveFailures_.TakeOwn(); }
    // The per cent each unit reached since the last call, by unit index.
    std::map<int, int> TakeProgress();

    // Once the unit's log line is written and its count taken: nothing of it changes after this.
    void UnitSettled(const RoundUnit& unit, const UnitReport& report) override;

signals:
    void said(int index, const QString& text);
    void unitStarted(int index);
    // `result` is the report's words; `serial` is negative when the unit got no number.
    void unitSettled(int index, bool passed, const QString& result, qint64 serial);
    void roundEnded(const QString& failure);

private:
    ProgrammerDriver& driver_;
    Clock& clock_;
    ImageSaveFailures& saveFailures_;
    const MessageTexts texts_;
    std::mutex progressMutex_;
    std::map<int, int> progress_;
};

}  // namespace pellam

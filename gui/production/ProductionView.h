// The production view: the job, one tile per programmer of the job, the counts since the job was
// opened and the next serial number. F5, Space or Start runs one round on every attached
// programmer of the job at once; Esc or Stop cancels it as Cancel does.
#pragma once

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "link/device_list.h"
#include "production/WindowRoundHost.h"
#include "production/job_round.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace pellam {

class UnitTile;

// A production job by its name: "*.pjob".
bool IsJobFile(const QString& name);

class ProductionView final : public QWidget {
    Q_OBJECT

public:
    // `saveFailures` gets the chip images the simulated bench could not save on the units'
    // threads.
    ProductionView(OpenedJob job, ProgrammerDriver& driver, Clock& clock,
                   ImageSaveFailures& saveFailures, QWidget* parent = nullptr);
    // A round still running is cancelled and waited for.
    ~ProductionView() override;

    const OpenedJob& job() const { return job_; }
    bool roundRunning() const { return worker_.joinable(); }
    const std::vector<UnitTile*>& tiles() const { return tiles_; }
    int passed() const { return passed_; }
    int failed() const { return failed_; }

    void startRound();
    void stopRound();

signals:
    void closeRequested();
    void roundFinished();

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    UnitTile* tileNamed(const QString& name);
    UnitTile* tileOf(int index) const;
    // The units of the job attached now; the tiles of the others show it.
    std::vector<RoundUnit> attachedUnits(const DeviceList& programmers);
    void runRound(DeviceList programmers, std::vector<RoundUnit> units);
    void unitSettled(int index, bool passed, const QString& result, qint64 serial);
    void showProgress();
    void roundEnded(const QString& failure);
    void showCounts();

    const OpenedJob job_;
    ProgrammerDriver& driver_;
    WindowRoundHost* host_;
    std::vector<UnitTile*> tiles_;
    std::map<int, UnitTile*> roundTiles_;  // by unit index, for the round running
    QGridLayout* tileGrid_;
    QLabel* counts_;
    QLabel* nextSerial_;
    QLabel* message_;
    QPushButton *start_, *stop_, *close_;
    int passed_ = 0;
    int failed_ = 0;
    bool roundFailed_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    // Progress shown ten times a second: often enough to watch, never more than a tile repaint
    // per unit per sample.
    static constexpr int kProgressSampleMilliseconds = 100;
    QTimer progressSampler_;
};

}  // namespace pellam

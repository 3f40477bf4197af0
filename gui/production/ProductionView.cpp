/*
 * Runs production rounds of an opened job on the attached units and shows how each fares on a
 * tile. startRound looks up the units, ties their indexes to tiles and starts a thread on
 * runRound. That thread leaves the widgets alone and reports through the host's signals, which are
 * queued to the window's thread. unitSettled records each result, and roundEnded joins the thread
 * and readies the buttons for another round. The thread uses job_, host_ and cancel_ of this
 * object, so the object must not go away before the thread has ended.
 */
#include "production/ProductionView.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "catalogue/catalogue.h"
#include "data/file_names.h"
#include "link/programmer_model.h"
#include "production/UnitTile.h"
#include "production/production_job.h"
#include "production/record_outputs.h"
#include "production/round_runner.h"
#include "production/unit_names.h"

namespace pellam {
namespace {

constexpr int kTileColumns = 5;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString FileName(const std::string& path) {
    return Text(Utf8Name(Utf8Path(path).filename()));
}

}  // namespace

// Looks only at the ending, in either case, so "A.PJOB" counts; whether the file exists is not
// checked.
bool IsJobFile(const QString& name) {
    return name.endsWith(QStringLiteral(".pjob"), Qt::CaseInsensitive);
}

// host_ is built from job_.settings.texts, so the class must declare job_ before host_: members
// are initialised in declaration order, whatever the order written here.
ProductionView::ProductionView(OpenedJob job, ProgrammerDriver& driver, Clock& clock,
                               ImageSaveFailures& saveFailures, QWidget* parent)
    : QWidget(parent),
      job_(std::move(job)),
      driver_(driver),
      host_(new WindowRoundHost(driver, clock, saveFailures, job_.settings.texts, this)) {
    setObjectName("ProductionView");
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(buildHeader());
    auto* tiles = new QWidget(this);
    tileGrid_ = new QGridLayout(tiles);
    tileGrid_->setContentsMargins(0, 0, 0, 0);
    tileGrid_->setSpacing(2);
    for (int column = 0; column < kTileColumns; ++column) {
        tileGrid_->setColumnStretch(column, 1);
    }
    layout->addWidget(tiles, 1);
    layout->addWidget(buildFooter());

    // The host's signals can be emitted on the round's thread, while widgets may be touched only
    // on the window's. The queued connections make the slots run there, at some point after the
    // emit.
    connect(
        host_, &WindowRoundHost::unitStarted, this,
        [this](int index) {
            if (UnitTile* tile = tileOf(index)) {
                tile->setState(UnitTile::State::Working);
            }
        },
        Qt::QueuedConnection);
    // Progress is polled by a timer, so the number of redraws depends on the interval and not on
    // how often the units report. The timer runs only during a round.
    progressSampler_.setInterval(kProgressSampleMilliseconds);
    connect(&progressSampler_, &QTimer::timeout, this, &ProductionView::showProgress);
    connect(host_, &WindowRoundHost::unitSettled, this, &ProductionView::unitSettled,
            Qt::QueuedConnection);
    connect(
        host_, &WindowRoundHost::said, this,
        [this](int index, const QString& text) {
            // The lock message from runRound comes with index -1, which has no tile, so it is
            // shown without a unit's name.
            const UnitTile* tile = tileOf(index);
            message_->setText(tile ? tile->name() + QStringLiteral(": ") + text : text);
        },
        Qt::QueuedConnection);
    connect(host_, &WindowRoundHost::roundEnded, this, &ProductionView::roundEnded,
            Qt::QueuedConnection);

    // The window context makes the keys work wherever in the window the focus is, not just inside
    // this view.
    const auto shortcut = [this](const QKeySequence& key, void (ProductionView::*handler)()) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::Key_F5), &ProductionView::startRound);
    shortcut(QKeySequence(Qt::Key_Space), &ProductionView::startRound);
    shortcut(QKeySequence(Qt::Key_Escape), &ProductionView::stopRound);

    DeviceList programmers;
    programmers.Enumerate(driver_);
    // Called here for its effect on the tiles; the returned units are dropped, since startRound
    // looks them up afresh.
    attachedUnits(programmers);
    showCounts();
}

// Destroying a std::thread that is still joinable ends the program, and the worker uses this
// object's members. So the round is told to stop and then waited for, which blocks the window
// until it gives up.
ProductionView::~ProductionView() {
    cancel_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

QWidget* ProductionView::buildHeader() {
    const RoundSettings& settings = job_.settings;
    const ProgramRequest& job = settings.request;
    QString voltage = tr("指定なし");
    // A negative row means that the job names no voltage.
    if (settings.voltageRow >= 0) {
        voltage = QString::fromLatin1(
                      kSupplyVoltages[static_cast<std::size_t>(settings.voltageRow)].volts) +
                  QStringLiteral("V");
    }
    QString serial = tr("なし");
    if (settings.serial) {
        // The address is shown in hex, padded to four digits: 496 appears as 01f0.
        serial = tr("%1 から %2 ずつ、%3 番地に %4")
                     .arg(settings.serial->first)
                     .arg(settings.serial->step)
                     .arg(settings.serial->address, 4, 16, QLatin1Char('0'))
                     .arg(Text(SerialFormatName(settings.serial->format)));
        if (!job.serial.file.empty()) {
            serial += tr("（%1）").arg(FileName(job.serial.file));
        }
        if (job.serialOnFailure == SerialOnFailure::Reuse) {
            serial += tr("、不合格の番号は再使用");
        }
    }
    auto* header = new QLabel(this);
    header->setObjectName("JobHeader");
    header->setWordWrap(true);
    // One arg call with all the texts fills the places in a single pass, so a "%1" within a file
    // name is left as it is.
    header->setText(
        tr("ジョブ: %1　チップ: %2　電圧: %3\nイメージ: %4（CRC-32 %5）\nシリアル番号: %6")
            .arg(FileName(job_.path), Text(std::string(ChipAt(settings.chipRow).name)), voltage,
                 FileName(job.image), Text(Crc32Text(settings.imageCrc)), serial));
    return header;
}

QWidget* ProductionView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    message_ = new QLabel(footer);
    message_->setObjectName("RoundMessage");
    layout->addWidget(message_);
    auto* row = new QHBoxLayout;
    counts_ = new QLabel(footer);
    counts_->setObjectName("RoundCounts");
    nextSerial_ = new QLabel(footer);
    nextSerial_->setObjectName("NextSerial");
    start_ = new QPushButton(tr("開始 (F5)"), footer);
    start_->setObjectName("StartRound");
    stop_ = new QPushButton(tr("停止 (Esc)"), footer);
    stop_->setObjectName("StopRound");
    close_ = new QPushButton(tr("ジョブを閉じる"), footer);
    close_->setObjectName("CloseJob");
    row->addWidget(counts_, 1);
    row->addWidget(nextSerial_);
    for (QPushButton* button : {start_, stop_, close_}) {
        button->setFocusPolicy(Qt::NoFocus);  // Space starts a round, whatever had the focus
        row->addWidget(button);
    }
    layout->addLayout(row);
    connect(start_, &QPushButton::clicked, this, &ProductionView::startRound);
    connect(stop_, &QPushButton::clicked, this, &ProductionView::stopRound);
    // Only a request: the view does not close itself. The button is disabled while a round runs.
    connect(close_, &QPushButton::clicked, this, &ProductionView::closeRequested);
    stop_->setEnabled(false);
    return footer;
}

// Finds the tile by name or adds one at the end. Tiles are not removed here, so a unit that is
// unplugged and comes back under the same name keeps its place and its tile.
UnitTile* ProductionView::tileNamed(const QString& name) {
    for (UnitTile* tile : tiles_) {
        if (tile->name() == name) {
            return tile;
        }
    }
    auto* tile = new UnitTile(name, this);
    const int position = static_cast<int>(tiles_.size());
    // Fills row by row: with five columns, the eighth tile has position 7 and goes to row 1,
    // column 2.
    tileGrid_->addWidget(tile, position / kTileColumns, position % kTileColumns);
    tiles_.push_back(tile);
    return tile;
}

// Gives null for an index that is not part of the latest round, so callers must test the result.
UnitTile* ProductionView::tileOf(int index) const {
    const auto found = roundTiles_.find(index);
    return found == roundTiles_.end() ? nullptr : found->second;
}

// Brings the tiles in line with what is attached and returns the units a round can use. If the job
// names A and B and only A is attached, both get a tile, but B is marked as not attached and left
// out of the result.
std::vector<RoundUnit> ProductionView::attachedUnits(const DeviceList& programmers) {
    const std::string& programmer = job_.settings.request.programmer;
    const auto chosen = ChooseRoundUnits(programmer, programmers, job_.settings.texts);
    std::vector<RoundUnit> units;
    std::vector<UnitTile*> attached;
    if (chosen) {
        for (const RoundUnit& unit : chosen->units) {
            attached.push_back(tileNamed(Text(unit.name)));
            units.push_back(unit);
        }
        for (const auto& [entry, reason] : chosen->missing) {
            // The tile is made but not added to attached, so the loop below marks it as not
            // attached.
            tileNamed(Text(entry));
        }
    } else if (programmer != "all") {  // none of the job's units attached
        for (const std::string& entry : ProgrammerEntries(programmer)) {
            tileNamed(Text(entry));
        }
    }
    for (UnitTile* tile : tiles_) {
        const bool isAttached = std::find(attached.begin(), attached.end(), tile) != attached.end();
        if (!isAttached) {
            tile->setState(UnitTile::State::NotAttached);
        } else if (tile->state() == UnitTile::State::NotAttached) {
            // Only a tile that was not attached changes to waiting; one that shows passed or
            // failed keeps that result until the next round starts.
            tile->setState(UnitTile::State::Waiting);
        }
    }
    return units;
}

void ProductionView::startRound() {
    if (roundRunning()) {
        return;
    }
    DeviceList programmers;
    programmers.Enumerate(driver_);
    std::vector<RoundUnit> units = attachedUnits(programmers);
    message_->clear();
    if (units.empty()) {
        message_->setText(Text(job_.settings.texts.MessageText(kProgrammerNotFound)));
        QApplication::beep();
        return;
    }
    // The indexes belong to the device list just made, so the map of the round before cannot be
    // reused.
    roundTiles_.clear();
    for (const RoundUnit& unit : units) {
        UnitTile* tile = tileNamed(Text(unit.name));
        tile->setState(UnitTile::State::Waiting);
        roundTiles_[unit.index] = tile;
    }
    roundFailed_ = false;
    // Must be cleared before the thread starts, or a stop from the last round would cancel this
    // one.
    cancel_ = false;
    start_->setEnabled(false);
    close_->setEnabled(false);
    stop_->setEnabled(true);
    progressSampler_.start();
    // The previous thread must have been joined by now, as roundEnded does: assigning over a
    // joinable std::thread ends the program. The device list and units are moved in, so the worker
    // has its own and shares neither with the window.
    worker_ =
        std::thread(&ProductionView::runRound, this, std::move(programmers), std::move(units));
}

// Only sets the flag. The buttons and tiles stay as they are until the worker winds up and
// roundEnded runs.
void ProductionView::stopRound() {
    if (roundRunning()) {
        cancel_ = true;
    }
}

// On the round's own thread: it waits for the units, and reports only through the host's
// signals.
void ProductionView::runRound(DeviceList programmers, std::vector<RoundUnit> units) {
    // records owns the outputs and must live until RunRound returns, because outputs holds bare
    // pointers to them.
    const std::vector<std::unique_ptr<RoundOutput>> records = RecordOutputs(job_.settings.request);
    std::vector<RoundOutput*> outputs;
    for (const auto& record : records) {
        outputs.push_back(record.get());
    }
    const auto ran =
        RunRound(*host_, job_.settings, programmers, std::move(units), outputs, cancel_,
                 [this](const std::string& lockFile) {
                     emit host_->said(
                         -1, Text(job_.settings.texts.Text(TextId::WaitingForLock, {lockFile})));
                 });
    // Must stay the last step: roundEnded joins this thread, so work added after it would hold up
    // the window. An empty text means that the round itself ran.
    emit host_->roundEnded(ran ? QString() : Text(ran.error().reason));
}

void ProductionView::unitSettled(int index, bool passed, const QString& result, qint64 serial) {
    UnitTile* tile = tileOf(index);
    if (!tile) {
        return;
    }
    // The condition picks the counter to increase. Both counters run on from round to round, while
    // roundFailed_ is reset by startRound.
    ++(passed ? passed_ : failed_);
    roundFailed_ = roundFailed_ || !passed;
    tile->setState(passed ? UnitTile::State::Passed : UnitTile::State::Failed,
                   passed ? QString() : result);
    if (passed) {  // a failed unit wrote no number
        tile->setSerial(serial);
    }
}

void ProductionView::showProgress() {
    for (const auto& [index, percent] : host_->TakeProgress()) {
        // A sample can be handled after its unit has settled; the state test keeps it from drawing
        // progress over the result.
        if (UnitTile* tile = tileOf(index); tile && tile->state() == UnitTile::State::Working) {
            tile->setProgress(percent);
        }
    }
}

void ProductionView::roundEnded(const QString& failure) {
    if (worker_.joinable()) {
        worker_.join();  // its last step was to say so
    }
    progressSampler_.stop();
    // Tiles that passed or failed keep their result.
    for (const auto& [index, tile] : roundTiles_) {
        if (tile->state() == UnitTile::State::Waiting ||
            tile->state() == UnitTile::State::Working) {
            tile->setState(UnitTile::State::Waiting);  // the round did not begin
        }
    }
    if (!failure.isEmpty()) {
        message_->setText(failure);
    }
    // One beep for the whole round, however many units failed.
    if (roundFailed_ || !failure.isEmpty()) {
        QApplication::beep();
    }
    start_->setEnabled(true);
    close_->setEnabled(true);
    stop_->setEnabled(false);
    showCounts();
    // Comes last, when the thread is joined and the buttons and counts are up to date, so a
    // listener finds the view ready for the next round.
    emit roundFinished();
}

void ProductionView::showCounts() {
    const int total = passed_ + failed_;
    // A dash stands in before the first result, which also avoids dividing by zero. 19 passed and
    // 1 failed give 95.0%.
    const QString yield =
        total == 0 ? QStringLiteral("-")
                   : QString::number(100.0 * passed_ / total, 'f', 1) + QStringLiteral("%");
    counts_->setText(tr("合格 %1　不合格 %2　歩留まり %3").arg(passed_).arg(failed_).arg(yield));
    // Asked anew each time, since a round may have moved the serial file on. A job without serial
    // numbers leaves the label empty.
    const std::optional<std::uint64_t> next = NextSerial(job_.settings);
    nextSerial_->setText(next ? tr("次の番号 %1").arg(*next) : QString());
}

}  // namespace pellam

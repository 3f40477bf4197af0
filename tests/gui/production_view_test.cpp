// The production view driven by keys as an operator drives it: a job over a bench of units, one
// of which never gets ready, rounds run and stopped, the job closed, jobs refused and saved.
#include <gmock/gmock.h>

#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <condition_variable>
#include <mutex>

#include "ImageEditor.h"
#include "PellamApplication.h"
#include "StopRequests.h"
#include "main_window_fixture.h"
#include "production/JobSettingsDialog.h"
#include "production/ProductionView.h"
#include "production/UnitTile.h"
#include "production/production_job.h"
#include "production/serial_numbers.h"

namespace pellam {
namespace {

// The bench, with every write held once armed until the test lets them go: a round whose units
// are all surely still running when a key arrives.
class HeldDriver final : public ProgrammerDriver {
public:
    // The inner driver is kept by reference and must outlive this object.
    explicit HeldDriver(ProgrammerDriver& inner) : inner_(inner) {}

    DeviceHandle Open(const std::string& path) override { return inner_.Open(path); }
    void Close(DeviceHandle handle) override { inner_.Close(handle); }
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override {
        return inner_.Control(handle, code, in, out);
    }
    // Each unit writes from its own thread. While armed, a write is counted and then blocks until
    // release(); the wait gives up the mutex, so the other units can get in, be counted and block
    // as well.
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override {
        std::unique_lock lock(mutex_);
        if (holding_) {
            ++held;
            released_.wait(lock, [this] { return !holding_; });
        }
        // The real write runs outside the lock, so the units' writes are not forced one after
        // another and arm() and release() need not wait for them.
        lock.unlock();
        return inner_.Write(handle, bytes);
    }
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override {
        return inner_.Read(handle, bytes);
    }

    // Only writes that begin after this call are held; those already passed on are not affected.
    void arm() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        {
            // The flag changes under the mutex, so a write cannot miss the change between testing
            // it and starting to wait. The lock ends before the notification, so a woken thread
            // can take it at once.
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    // Atomic because the test's thread reads it without the mutex. It is a running total that
    // release() does not set back.
    std::atomic<int> held = 0;  // writes that were held

private:
    ProgrammerDriver& inner_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
};

constexpr int kImageSize = 256;  // a 25C020
constexpr std::uint64_t kFirstSerial = 1000;
// The same place as `serial-at = 10` in writeJob, which the job file gives in hexadecimal.
constexpr int kSerialAt = 0x10;

// A test attaches its units, then builds the window with start() or startHeldRound() and opens a
// job made by writeJob(). Rounds are started with keys sent to the window, and their results are
// read from the tiles, the labels, the chips' memory, the serial file and the log.
class ProductionViewTest : public MainWindowTest {
protected:
    void TearDown() override {
        // A test that failed early may leave writes blocked in the driver. They are let go first,
        // so that no unit's thread is still waiting there while the window is taken down.
        if (held) {
            held->release();
        }
        window.reset();  // before the driver it runs on
        PellamApplication::UseLanguage(Language::Japanese);
    }

    // `count` BRASK-20 units named U0, U1 ... with a 25C020 each; the last never gets ready
    // unless `allReady`.
    void attachUnits(int count, bool allReady = false) {
        for (int i = 0; i < count; ++i) {
            auto unit = bench.Attach(sim::UnitModel::Brask20, i, "25C020");
            ASSERT_TRUE(unit->SetName("U" + std::to_string(i)));
            // The chip starts with contents unlike the image, so finding the image in it later
            // proves that the round wrote it.
            unit->SetChipMemory(std::vector<std::uint8_t>(kImageSize, 0x00));
            if (i == count - 1 && !allReady) {
                unit->SetFaults({.neverReady = true});
            }
            // Kept in the order attached, so units[i] is the unit named "U" and i.
            units.push_back(unit);
        }
    }
    // The image file and a job over every unit, with serial numbers, a serial file and a log;
    // `crc` replaces the image's own CRC-32 in the job.
    std::string writeJob(std::optional<std::string> crc = std::nullopt) {
        const std::vector<std::uint8_t> bytes = Pattern(kImageSize);
        writeFile(path("fw.bin"), std::string(bytes.begin(), bytes.end()));
        // Computed from the same bytes as the file, so the job is accepted unless the caller
        // passes another value in `crc`.
        const std::string ownCrc = Crc32Text(BufferCrc32(bytes.data(), kImageSize));
        const std::string job = path("line.pjob");
        // The file names in the job are relative and are looked up beside the job file, which is
        // why the tests find the serial file and the log through path().
        writeFile(job,
                  "[job]\nchip = 25C020\nprogrammer = all\nvoltage = 5.0\nimage = fw.bin\n"
                  "image-crc32 = " +
                      crc.value_or(ownCrc) +
                      "\nserial = 1000\nserial-at = 10\nserial-format = le32\n"
                      "serial-file = serials.txt\nlog = production.csv\n");
        return job;
    }
    // The window over the bench through `held`, and a round of the job started with every unit
    // held at its first write.
    ProductionView* startHeldRound() {
        // The window is built here and not by start(), because it has to run on the holding driver
        // wrapped around the fixture's tracer.
        held = std::make_unique<HeldDriver>(tracer);
        MainFormSetup setup;
        setup.settingsPath = settingsPath();
        setup.executableFolder = folder.path().toStdString();
        window = std::make_unique<TMainForm>(*held, bench.clock(), std::move(setup));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ProductionView* view = openJob(writeJob());
        // EXPECT and not ASSERT, because this function returns a value; callers check the result
        // for null.
        EXPECT_NE(view, nullptr);
        if (view) {
            // Armed only after the job is open, so that no write made while opening it is held or
            // counted.
            held->arm();
            QTest::keyClick(window.get(), Qt::Key_F5);
            const auto units = static_cast<int>(view->tiles().size());
            // A held unit cannot reach a second write, so a count equal to the number of tiles
            // means that each unit is blocked in its first one.
            EXPECT_TRUE(QTest::qWaitFor([this, units] { return held->held == units; }));
            EXPECT_TRUE(view->roundRunning());
        }
        return view;
    }
    // Every unit of the round stopped in its write: failed as interrupted, and logged once.
    void expectEveryUnitInterruptedAndLogged(const ProductionView& view) {
        for (const UnitTile* tile : view.tiles()) {
            EXPECT_EQ(tile->state(), UnitTile::State::Failed) << tile->name().toStdString();
            EXPECT_EQ(tile->reason().toStdString(),
                      MessageTexts(true).Text(TextId::ResultInterrupted))
                << tile->name().toStdString();
        }
        const std::string log = readFile(path("production.csv"));
        // One header line and one line a unit. Each line has 14 commas, so for three units that is
        // 4 lines and 56 commas; a line cut short or written into another would change the sum.
        EXPECT_EQ(Lines(log), 1 + static_cast<int>(view.tiles().size())) << log;
        EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), ',')),
                  14 * Lines(log))  // every line whole
            << log;
    }
    ProductionView* openJob(const std::string& job) {
        window->openJob(job);
        // Null when the job was refused, which the tests for refusal rely on.
        return window->productionView();
    }
    void runRound(ProductionView& view, Qt::Key key) {
        // The spy must exist before the key is sent, or a round that ends quickly could finish
        // unseen. The ASSERT leaves only this helper, so the caller's checks still run after a
        // timeout.
        QSignalSpy finished(&view, &ProductionView::roundFinished);
        QTest::keyClick(window.get(), key);
        ASSERT_TRUE(finished.wait(10000));
    }
    std::vector<std::uint8_t> imageWithSerial(std::uint64_t serial) const {
        std::vector<std::uint8_t> bytes = Pattern(kImageSize);
        // Four bytes, low byte first: 1000 is 0x3E8, so 0x10 to 0x13 hold E8 03 00 00 and the rest
        // stays the pattern.
        const auto field = EncodeSerial({SerialFormat::Kind::LittleEndian, 4}, serial);
        std::copy(field.begin(), field.end(), bytes.begin() + kSerialAt);
        return bytes;
    }
    static std::vector<std::string> States(const ProductionView& view) {
        std::vector<std::string> states;
        for (const UnitTile* tile : view.tiles()) {
            // For example "U0 合格": the unit's name, a blank and the word for its state, in tile
            // order.
            states.push_back(tile->name().toStdString() + " " + tile->stateWord().toStdString());
        }
        return states;
    }
    static std::string Label(const ProductionView& view, const char* name) {
        return view.findChild<QLabel*>(name)->text().toStdString();
    }
    void drop(const std::string& name) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
        const QPoint inside = window->centralWidget()->geometry().center();
        // A drop is offered before it is made, so the enter event goes first, as in a real drag.
        // Both events are sent directly and handled before sendEvent returns, so `data` may live
        // on the stack.
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent dropped(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
    }
    static int Lines(const std::string& text) {
        // Counts line ends, so a last line without one is not included.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    std::vector<std::shared_ptr<sim::SimulatedUnit>> units;
    // Members of this class are destroyed before those of its base, and the window is a member of
    // the base. TearDown therefore resets the window explicitly, or this driver would be gone
    // first.
    std::unique_ptr<HeldDriver> held;
};

TEST_F(ProductionViewTest, F5AndSpaceRunRoundsOverEveryUnitAndCountThem) {
    attachUnits(3);
    start();
    ProductionView* view = openJob(writeJob());
    ASSERT_NE(view, nullptr) << testing::PrintToString(watcher.messages);
    EXPECT_THAT(Label(*view, "JobHeader"), testing::HasSubstr("25C020"));
    EXPECT_THAT(Label(*view, "JobHeader"),
                testing::HasSubstr(Crc32Text(BufferCrc32(Pattern(kImageSize).data(), kImageSize))));
    // The unit that never gets ready looks like the others until a round tries it.
    EXPECT_EQ(States(*view), (std::vector<std::string>{"U0 待機", "U1 待機", "U2 待機"}));
    EXPECT_EQ(Label(*view, "NextSerial"), "次の番号 1000");

    runRound(*view, Qt::Key_F5);
    EXPECT_EQ(States(*view), (std::vector<std::string>{"U0 合格", "U1 合格", "U2 不合格"}));
    EXPECT_FALSE(view->tiles()[2]->reason().isEmpty());
    EXPECT_EQ(view->tiles()[0]->serialText().toStdString(), "No. 1000");
    EXPECT_EQ(view->tiles()[1]->serialText().toStdString(), "No. 1001");
    EXPECT_EQ(view->tiles()[2]->serialText().toStdString(), "") << "a failed unit wrote none";
    // Two of three units passed: 2 / 3 is 66.7%.
    EXPECT_EQ(Label(*view, "RoundCounts"), "合格 2　不合格 1　歩留まり 66.7%");
    // Each unit received the same image with its own number in it, given out in tile order.
    EXPECT_EQ(units[0]->ChipMemory(), imageWithSerial(1000));
    EXPECT_EQ(units[1]->ChipMemory(), imageWithSerial(1001));
    EXPECT_EQ(readFile(path("serials.txt")), "1003\n");  // the failed unit's number is discarded
    EXPECT_EQ(Label(*view, "NextSerial"), "次の番号 1003");
    const std::string log = readFile(path("production.csv"));
    EXPECT_EQ(Lines(log), 4) << log;  // the header and one line a unit
    EXPECT_THAT(log, testing::HasSubstr(",run,")) << "the command's word as pellam-cli run logs it";
    EXPECT_THAT(log, testing::HasSubstr("line.pjob"));

    // The counts run on over the rounds, 4 of 6 being 66.7% again. The first unit now takes 1003,
    // the number left in the serial file, and the log grows by three lines to 7 without a second
    // header.
    runRound(*view, Qt::Key_Space);
    EXPECT_EQ(Label(*view, "RoundCounts"), "合格 4　不合格 2　歩留まり 66.7%");
    EXPECT_EQ(units[0]->ChipMemory(), imageWithSerial(1003));
    EXPECT_EQ(Lines(readFile(path("production.csv"))), 7);
}

TEST_F(ProductionViewTest, AUnitUnpluggedShowsSoAndOnePluggedInJoinsTheNextRound) {
    attachUnits(2);
    start();
    ProductionView* view = openJob(writeJob());
    ASSERT_NE(view, nullptr);
    // The units change after the job was opened, so the tiles made then no longer match the bench.
    // The unit taken away keeps its tile, while the new one gets a tile at the end.
    bench.Detach(sim::UnitModel::Brask20, 0);
    auto late = bench.Attach(sim::UnitModel::Brask20, 5, "25C020");
    ASSERT_TRUE(late->SetName("LATE"));
    runRound(*view, Qt::Key_F5);
    EXPECT_EQ(States(*view), (std::vector<std::string>{"U0 未接続", "U1 不合格", "LATE 合格"}));
    // U0 is missing and uses up no number: U1 is given 1000, which is lost when it fails, and LATE
    // gets 1001.
    EXPECT_EQ(late->ChipMemory(), imageWithSerial(1001));  // after U1's, in unit order
}

// Esc with every unit in the middle of its write: each one stops at its next step.
TEST_F(ProductionViewTest, EscStopsARunningRoundAndEveryUnitIsReportedWhole) {
    // All units are ready here, so a failed tile can only come from the stop.
    attachUnits(3, true);
    ProductionView* view = startHeldRound();
    ASSERT_NE(view, nullptr);
    // The job cannot be closed under a running round.
    EXPECT_FALSE(view->findChild<QPushButton*>("CloseJob")->isEnabled());
    QSignalSpy finished(view, &ProductionView::roundFinished);
    // The stop has to be handled while the writes are still held. If they were released first,
    // units could finish and pass before Esc took effect.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    held->release();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(view->failed(), 3);
    expectEveryUnitInterruptedAndLogged(*view);
}

// The window closed during a round asks first; stopped, the round ends with every unit logged
// before the window goes.
TEST_F(ProductionViewTest, ClosingTheWindowDuringARoundAsksAndWaitsForItsEnd) {
    attachUnits(3, true);
    ProductionView* view = startHeldRound();
    ASSERT_NE(view, nullptr);
    watcher.questionAnswer = QMessageBox::No;
    // Told No, the window refuses to close and the round goes on, with its units still held in
    // their writes.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(watcher.questions.size(), 1u);
    EXPECT_EQ(watcher.questions[0], "生産ラウンドの実行中です。停止して終了しますか？");
    EXPECT_TRUE(view->roundRunning()) << "kept running when told No";
    EXPECT_TRUE(window->isVisible());

    watcher.questionAnswer = QMessageBox::Yes;
    // Told Yes, close() still refuses, since the held units keep the round from ending. The window
    // goes by itself once they have stopped, which is what the wait below looks for.
    EXPECT_FALSE(window->close()) << "closed before the round ended";
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 10000));
    expectEveryUnitInterruptedAndLogged(*view);
    // The three numbers 1000 to 1002 count as used although their units failed, so the next one is
    // 1003.
    EXPECT_EQ(readFile(path("serials.txt")), "1003\n") << "no number given twice";
}

// The end of the Windows session gives the program two seconds: the round is cancelled, its units
// logged and the window closed within them, counted from the request.
TEST_F(ProductionViewTest, TheSessionEndingDuringARoundEndsItWithEveryUnitLoggedInTime) {
    attachUnits(3, true);
    ProductionView* view = startHeldRound();
    ASSERT_NE(view, nullptr);
    StopRequests requests;
    requests.attach(*window);
    // stopRequested returns only after the window has closed, so the test cannot release the
    // writes after the call. The zero timer fires from the event loop that runs inside it.
    QTimer::singleShot(0, [this] { held->release(); });  // once the request is being handled
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    requests.stopRequested(true);
    // Measured over the whole call, from before the request until the window is gone, so the wait
    // for the units is included.
    EXPECT_LE(sinceRequest.elapsed(), TMainForm::kStopMilliseconds);
    EXPECT_FALSE(window->isVisible());
    expectEveryUnitInterruptedAndLogged(*view);
}

// A chip whose image the simulated bench cannot save fails its unit, as pellam-cli reports it.
TEST_F(ProductionViewTest, AUnitWhoseChipImageCannotBeSavedFails) {
    attachUnits(2, true);
    // The first path can be saved to, so opening the bench and the job meets no failure. It is
    // replaced by one that cannot be saved only once the job is open.
    units[1]->SetImageFile(path("u1.bin"));
    start();
    ProductionView* view = openJob(writeJob());
    ASSERT_NE(view, nullptr);
    // No folder "none": the round's change of the chip cannot be saved.
    units[1]->SetImageFile(path("none/chip.bin"));
    // Set after start(), because the handler passes the failure to the window.
    bench.SetSaveFailureHandler(
        [this](const std::string& error) { window->reportImageSaveFailure(error); });
    runRound(*view, Qt::Key_F5);
    EXPECT_EQ(States(*view), (std::vector<std::string>{"U0 合格", "U1 不合格"}));
    EXPECT_THAT(view->tiles()[1]->reason().toStdString(),
                testing::HasSubstr("チップのイメージを保存できません"));
    EXPECT_THAT(readFile(path("production.csv")), testing::HasSubstr(",chip image not saved: "));
    EXPECT_TRUE(watcher.messages.empty()) << "told on its tile, not in a box";
    // The handler uses the window, which TearDown destroys while the bench is still there, so it
    // is removed first.
    bench.SetSaveFailureHandler(nullptr);
}

TEST_F(ProductionViewTest, TheJobLocksTheWindowAndClosingItRestoresIt) {
    attachUnits(1);
    start();
    // A fill unlike the job's image and unlike the dropped file's 0x11, so the checks below can
    // tell whether either got into the window's buffer.
    window->dataBuffer().fill(0x5A);
    window->Grid->refresh();
    // The state before the job is noted, because closing the job must bring back what was there,
    // not a fixed default.
    const bool toolBarShown = window->ToolBar->isVisible();
    QWidget* normal = window->centralWidget();
    ProductionView* view = openJob(writeJob());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->centralWidget(), view);
    // The casts give the list one element type; the three controls are of different classes.
    for (QWidget* widget :
         {static_cast<QWidget*>(window->ChipType), static_cast<QWidget*>(window->Voltage),
          static_cast<QWidget*>(window->Grid)}) {
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (QAction* action :
         {window->mnOpen, window->mnOpenJob, window->mnSaveJob, window->mnClear, window->mnWrite}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    for (QAction* action : window->Editor->imageChangingActions()) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // An image dropped on the window changes nothing.
    writeFile(path("other.bin"), std::string(kImageSize, '\x11'));
    drop(path("other.bin"));
    // Gives anything the drop may have queued a chance to run, so that the unchanged buffer means
    // the drop was ignored and not just late.
    QCoreApplication::processEvents();
    EXPECT_EQ(image(kImageSize), std::vector<std::uint8_t>(kImageSize, 0x5A));

    QTest::mouseClick(view->findChild<QPushButton*>("CloseJob"), Qt::LeftButton);
    EXPECT_EQ(window->productionView(), nullptr);
    // The very same widget must return, not a new one built in its place, since the grid and its
    // contents live on in the window.
    EXPECT_EQ(window->centralWidget(), normal);
    EXPECT_EQ(window->ToolBar->isVisible(), toolBarShown);
    for (QWidget* widget :
         {static_cast<QWidget*>(window->ChipType), static_cast<QWidget*>(window->Voltage),
          static_cast<QWidget*>(window->Grid)}) {
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (QAction* action :
         {window->mnOpen, window->mnOpenJob, window->mnSaveJob, window->mnWrite}) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    // Neither the job's image nor the dropped file has replaced what the user had in the buffer.
    EXPECT_EQ(image(kImageSize), std::vector<std::uint8_t>(kImageSize, 0x5A));
}

TEST_F(ProductionViewTest, AJobFileDroppedOrNamedAtStartOpensTheView) {
    attachUnits(1);
    const std::string job = writeJob();
    start({"--job", job});
    // A job named on the command line is opened from the event loop after the start, so the view
    // is waited for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->productionView() != nullptr; }))
        << testing::PrintToString(watcher.messages);
    // The job must be closed before the drop: the view has to be gone for the second wait to prove
    // anything.
    QTest::mouseClick(window->productionView()->findChild<QPushButton*>("CloseJob"),
                      Qt::LeftButton);
    drop(job);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->productionView() != nullptr; }))
        << testing::PrintToString(watcher.messages);
}

TEST_F(ProductionViewTest, AJobWhoseImageChangedIsRefusedWithItsMessage) {
    attachUnits(1);
    start();
    // A well-formed CRC that is not the image's, so the job is refused for the mismatch and not
    // for its syntax.
    EXPECT_EQ(openJob(writeJob("01234567")), nullptr);
    ASSERT_EQ(watcher.messages.size(), 1u);
    const std::string own = Crc32Text(BufferCrc32(Pattern(kImageSize).data(), kImageSize));
    // The CRC found in the image comes before the one the job expects.
    EXPECT_EQ(watcher.messages[0],
              MessageTexts(true).Text(TextId::ImageChanged, {path("fw.bin"), own, "01234567"}));
    // A refused job leaves the window usable: the lock is put on only for a job that opens.
    EXPECT_TRUE(window->ChipType->isEnabled());
}

TEST_F(ProductionViewTest, AJobSavedFromTheWindowOpensAsTheSameJob) {
    attachUnits(1);
    start();
    chooseChip(FindChipRow("25C020"));
    window->Voltage->setCurrentIndex(1);
    // Another seed than in writeJob, so the image of the saved job can be told from that of the
    // usual one.
    const std::vector<std::uint8_t> bytes = Pattern(kImageSize, 3);
    std::copy(bytes.begin(), bytes.end(), window->dataBuffer().begin());
    window->Grid->refresh();
    const std::string job = path("saved.pjob");
    // Saving a job shows two kinds of dialog in turn, and this handler answers both while
    // trigger() is still running. It therefore has to be in place before the action is triggered.
    watcher.otherModal = [&](QWidget& modal) {
        if (auto* settings = qobject_cast<JobSettingsDialog*>(&modal)) {
            settings->findChild<QLineEdit*>("Serial")->setText("77");
            settings->findChild<QLineEdit*>("SerialAt")->setText("20");
            settings->findChild<QLineEdit*>("SerialFile")->setText("next.txt");
            settings->findChild<QLineEdit*>("Log")->setText("run.csv");
            settings->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
            dialog->selectFile(QString::fromStdString(job));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    };
    window->mnSaveJob->trigger();
    EXPECT_THAT(readFile(job), testing::HasSubstr("image-crc32 = "));
    ProductionView* view = openJob(job);
    ASSERT_NE(view, nullptr) << testing::PrintToString(watcher.messages);
    const OpenedJob& opened = view->job();
    EXPECT_EQ(opened.settings.request.chip, "25C020");
    EXPECT_EQ(opened.settings.voltageRow, 1);
    // The CRC read from the job file equals the one computed from the image saved beside it.
    EXPECT_EQ(opened.settings.request.imageCrc, opened.settings.imageCrc);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), opened.settings.image.begin()));
    ASSERT_TRUE(opened.settings.serial);
    // The first number is decimal, so "77" is 77, while the address is hexadecimal, so "20" is
    // 0x20.
    EXPECT_EQ(opened.settings.serial->first, 77u);
    EXPECT_EQ(opened.settings.serial->address, 0x20);
    // The bare names typed into the dialog are taken as lying beside the job file.
    EXPECT_EQ(opened.settings.request.serial.file, path("next.txt"));
    EXPECT_EQ(opened.settings.request.log, path("run.csv"));
}

// An opened job saved elsewhere keeps its serial file and log, shown and written with their full
// paths; the image beside the new job replaces a file only when the user says so; numbers asked
// for without a serial file get one beside the job.
TEST_F(ProductionViewTest, SaveAsJobKeepsTheJobsFilesAndAsksBeforeReplacingAnImage) {
    attachUnits(1);
    start();
    // The job is opened so that the window knows its serial file and log, then closed again,
    // because saving is locked while the view is up.
    ASSERT_NE(openJob(writeJob()), nullptr);
    QTest::mouseClick(window->productionView()->findChild<QPushButton*>("CloseJob"),
                      Qt::LeftButton);
    ASSERT_TRUE(QDir(folder.path()).mkdir("other"));
    // The image is saved under the job's own name with .hex, so copy.pjob meets this file.
    writeFile(path("other/copy.hex"), "old");
    // Captured by reference: the three saves below share one handler and steer it by changing
    // `jobName` and `clearSerialFile`.
    std::string jobName;
    std::vector<std::string> shown;
    bool clearSerialFile = false;
    watcher.otherModal = [&](QWidget& modal) {
        if (auto* settings = qobject_cast<JobSettingsDialog*>(&modal)) {
            auto* serialFile = settings->findChild<QLineEdit*>("SerialFile");
            // Taken before anything is edited, so `shown` holds what the dialog offered.
            shown = {serialFile->text().toStdString(),
                     settings->findChild<QLineEdit*>("Log")->text().toStdString()};
            if (clearSerialFile) {
                serialFile->clear();
            }
            settings->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
            dialog->selectFile(QString::fromStdString(jobName));
            QMetaObject::invokeMethod(dialog, "accept");
        }
    };
    jobName = path("other/copy.pjob");
    // Told No, the save ends with nothing written: the old image stays and no job file appears.
    watcher.questionAnswer = QMessageBox::No;
    window->mnSaveJob->trigger();
    EXPECT_EQ(shown, (std::vector<std::string>{path("serials.txt"), path("production.csv")}));
    ASSERT_EQ(watcher.questions.size(), 1u);
    EXPECT_THAT(watcher.questions[0], testing::HasSubstr(path("other/copy.hex")));
    EXPECT_EQ(readFile(path("other/copy.hex")), "old") << "replaced without asking";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(jobName)));

    watcher.questionAnswer = QMessageBox::Yes;
    window->mnSaveJob->trigger();
    EXPECT_NE(readFile(path("other/copy.hex")), "old");
    const auto saved = ReadJobFile(jobName, MessageTexts(false));
    ASSERT_TRUE(saved.ok()) << saved.error().reason;
    EXPECT_EQ(saved->serial.file, path("serials.txt")) << "the numbering goes on where it was";
    EXPECT_EQ(saved->log, path("production.csv"));

    // With the serial file cleared but a number still asked for, the file is named after the job:
    // fresh.pjob gives fresh.serial.txt in the same folder.
    jobName = path("other/fresh.pjob");
    clearSerialFile = true;
    window->mnSaveJob->trigger();
    const auto fresh = ReadJobFile(jobName, MessageTexts(false));
    ASSERT_TRUE(fresh.ok()) << fresh.error().reason;
    EXPECT_EQ(fresh->serial.file, path("other/fresh.serial.txt"));
}

// Twenty units on a bench file (the names a BRASK-20 can hold at their longest), the last never
// ready; one round in
// each language, the tiles' texts fitting at the window's default size. With PELLAM_SCREENSHOTS
// naming a folder, the view is saved there as production-view-ja.png and -en.png; PELLAM_ROUNDS
// runs that many rounds, so that a round's cost can be told from the window's start.
class TwentyUnitTest : public ProductionViewTest, public testing::WithParamInterface<Language> {};

TEST_P(TwentyUnitTest, ARoundOfTwentyUnitsFitsTheWindowInEitherLanguage) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        // Units 0 to 9 are BRASK-20 with names, 10 to 19 are BRASK-10 without, each numbered 0 to
        // 9 within its model. So i = 3 gives "[unit BRASK-20 3]" with the name LINE-A03, and i =
        // 12 gives "[unit BRASK-10 2]".
        text += std::string(i < 10 ? "[unit BRASK-20 " : "[unit BRASK-10 ") +
                std::to_string(i % 10) + "]\n" +
                (i < 10 ? "name = LINE-A0" + std::to_string(i) + "\n" : "") + "chip = 25C020\n" +
                (i == 19 ? "never_ready = 1\n" : "");
    }
    writeFile(path("bench.ini"), text);
    auto loaded = sim::SimulatedBench::Load(path("bench.ini"));
    ASSERT_TRUE(loaded) << loaded.error().reason;
    std::unique_ptr<sim::SimulatedBench> line = std::move(loaded).value();
    ASSERT_TRUE(PellamApplication::UseLanguage(GetParam()));
    MainFormSetup setup;
    setup.settingsPath = settingsPath();
    setup.executableFolder = folder.path().toStdString();
    // Built by hand, because the window runs on the bench loaded from the file and on that bench's
    // clock, not on the fixture's.
    window = std::make_unique<TMainForm>(*line, line->clock(), std::move(setup));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ProductionView* view = openJob(writeJob());
    ASSERT_NE(view, nullptr);
    // An unset variable, or one that is no number, reads as 0, and max() makes that one round.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("PELLAM_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        runRound(*view, Qt::Key_F5);
    }
    // Only the last unit fails, once in each round, so three rounds would give 57 passed and 3
    // failed.
    EXPECT_EQ(view->passed(), 19 * rounds);
    EXPECT_EQ(view->failed(), rounds);
    ASSERT_EQ(view->tiles().size(), 20u);
    for (const UnitTile* tile : view->tiles()) {
        EXPECT_GE(tile->height(), tile->minimumSizeHint().height()) << tile->name().toStdString();
        // The first line is measured in the tile's plain font and the second in bold, which is
        // wider, so each is checked against the width it really needs.
        QFont bold = tile->font();
        bold.setBold(true);
        const QStringList lines = tile->lines();
        EXPECT_LE(tile->fontMetrics().horizontalAdvance(lines[0]), tile->lineWidth())
            << lines[0].toStdString();
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(lines[1]), tile->lineWidth())
            << lines[1].toStdString();
    }
    // Every state's word, the longest progress too.
    UnitTile& last = *view->tiles().front();  // passed
    QFont bold = last.font();
    bold.setBold(true);
    // States that a finished round does not leave on this tile, so they are set by hand. Progress
    // 100 has the most digits and so the widest text.
    for (const UnitTile::State state :
         {UnitTile::State::Waiting, UnitTile::State::Working, UnitTile::State::NotAttached}) {
        last.setState(state);
        last.setProgress(100);
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(last.stateWord()), last.lineWidth())
            << last.stateWord().toStdString();
    }
    // Put back so that a screenshot shows the tile as the round left it.
    last.setState(UnitTile::State::Passed);
    if (const QString folder = qEnvironmentVariable("PELLAM_SCREENSHOTS"); !folder.isEmpty()) {
        const char* language = GetParam() == Language::Japanese ? "ja" : "en";
        EXPECT_TRUE(window->grab().save(
            QDir(folder).filePath(QStringLiteral("production-view-%1.png").arg(language))));
    }
    window.reset();  // before its bench
}

// Each language is a test of its own with a fresh fixture, and TearDown sets Japanese again after
// it.
INSTANTIATE_TEST_SUITE_P(Languages, TwentyUnitTest,
                         testing::Values(Language::Japanese, Language::English));

}  // namespace
}  // namespace pellam

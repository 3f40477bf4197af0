// A stop request (a signal, the end of the session) ends the program as the user would, whatever
// is open: the settings are saved and no device command is left half-done.
#include <QElapsedTimer>
#include <QMessageBox>
#include <set>

#include "ModFrm.h"
#include "StopRequests.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

// The bench, watched: a release (a handle closed) while the test says a command is in the middle
// of its transfers, and any call on a handle already closed, are counted.
class ReleaseWatchingDriver final : public ProgrammerDriver {
public:
    explicit ReleaseWatchingDriver(ProgrammerDriver& next) : next_(next) {}

    bool insideTransfers = false;
    int closedInsideTransfers = 0;
    int callsOnClosedHandles = 0;

    DeviceHandle Open(const std::string& path) override {
        const DeviceHandle handle = next_.Open(path);
        open_.insert(handle);
        return handle;
    }
    void Close(DeviceHandle handle) override {
        closedInsideTransfers += insideTransfers ? 1 : 0;
        open_.erase(handle);
        next_.Close(handle);
    }
    bool Control(DeviceHandle handle, std::uint32_t code, std::span<const std::uint8_t> in,
                 std::span<std::uint8_t> out) override {
        note(handle);
        return next_.Control(handle, code, in, out);
    }
    int Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) override {
        note(handle);
        return next_.Write(handle, bytes);
    }
    int Read(DeviceHandle handle, std::span<std::uint8_t> bytes) override {
        note(handle);
        return next_.Read(handle, bytes);
    }

private:
    void note(DeviceHandle handle) { callsOnClosedHandles += open_.contains(handle) ? 0 : 1; }

    ProgrammerDriver& next_;
    std::set<DeviceHandle> open_;
};

class StopTest : public MainWindowTest {
protected:
    QElapsedTimer sinceStop;  // from the request
    // Asks the window to stop as soon as `isOpen` holds.
    void stopWhen(std::function<bool()> isOpen, std::function<void()> command) {
        watcher.answering = false;
        bool asked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (isOpen()) {
                poll.stop();
                asked = true;
                sinceStop.start();
                window->stop();
            }
        });
        poll.start(0);
        command();
        EXPECT_TRUE(QTest::qWaitFor([&asked] { return asked; }))
            << "the window was never open as intended";
    }
    // Closed, counted from the request, within the two seconds the end of a Windows session
    // allows.
    void expectStoppedWithSettingsSaved(int chipRow) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 30000));
        EXPECT_LE(sinceStop.elapsed(), TMainForm::kStopMilliseconds);
        window.reset();
        EXPECT_NE(readFile(settingsPath()).find("DevIndex=" + std::to_string(chipRow)),
                  std::string::npos)
            << readFile(settingsPath());
    }
};

TEST_F(StopTest, MessageBoxOrDialogOpenIsDismissed) {
    const int row = FindChipRow("25C040");
    struct Case {
        const char* what;
        std::function<bool()> isOpen;
        std::function<void(TMainForm&)> command;
    };
    const Case cases[] = {
        // No programmer attached: the read ends in message 3.
        {"message box",
         [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
         [](TMainForm& w) { w.mnRead->trigger(); }},
        {"modify dialog", [this] { return window->ModForm->isVisible(); },
         [](TMainForm& w) { w.mnModify->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        chooseChip(row);
        stopWhen(c.isOpen, [&] { c.command(*window); });
        expectStoppedWithSettingsSaved(row);
        std::remove(settingsPath().c_str());
    }
}

TEST_F(StopTest, RunningCommandIsCancelledAndTheProgrammerReleased) {
    const auto contents = Pattern(131072);
    auto unit = startOnChip("25C1024", contents, 0x5A);
    bool stopped = false;
    duringCommand([&] {
        stopped = true;
        sinceStop.start();
        window->stop();
        EXPECT_TRUE(window->isVisible()) << "closed while the command runs";
    });
    window->mnWrite->trigger();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(status(), "中断しました");
    EXPECT_NE(unit->ChipMemory(), std::vector<std::uint8_t>(131072, 0x5A)) << "not cancelled";
    expectStoppedWithSettingsSaved(FindChipRow("25C1024"));
    EXPECT_FALSE(unit->state().supplyOn) << "the supply stays on";
}

// Windows ends the session while a read holds its frame open between two blocks: the request is
// handled inside the command's own event processing, so waiting there for the command would hold
// it up. The read is cancelled, unwinds, and only then is the programmer released.
TEST_F(StopTest, SessionEndDuringACommandReleasesOnlyOnceTheCommandUnwound) {
    auto unit = bench.Attach(sim::UnitModel::Brask10, 0, "25C1024");
    ASSERT_TRUE(unit->SetChipMemory(Pattern(131072)));
    ReleaseWatchingDriver watching(bench);
    driver = &watching;
    start();
    const int row = FindChipRow("25C1024");
    chooseChip(row);
    StopRequests requests;
    requests.attach(*window);
    bool stopped = false;
    duringCommand([&] {
        stopped = true;
        EXPECT_TRUE(unit->state().chipSelectAsserted) << "not inside the read's frame";
        watching.insideTransfers = true;
        sinceStop.start();
        requests.stopRequested(true);
        watching.insideTransfers = false;
        EXPECT_TRUE(unit->state().chipSelectAsserted) << "waited for the command";
        EXPECT_TRUE(window->isVisible());
    });
    window->mnRead->trigger();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(watching.closedInsideTransfers, 0) << "released under the running read";
    EXPECT_EQ(watching.callsOnClosedHandles, 0);
    expectStoppedWithSettingsSaved(row);
    EXPECT_FALSE(unit->state().supplyOn) << "released at last";
}

}  // namespace
}  // namespace pellam

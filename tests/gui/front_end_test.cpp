// The Qt front end of the core's ports: message boxes, the guard around device commands, and the
// core's progress and compare calls reaching the real dialogs over a simulated programmer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "CmpErrFrm.h"
#include "GuiFrontEnd.h"
#include "ProgFrm.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "grid/HexGrid.h"
#include "sim/simulated_bench.h"

namespace pellam {
namespace {

// What a message box showed when it was answered.
struct ShownBox {
    QString title;
    QString text;
    Qt::WindowModality modality;
    QWidget* parent;
};

// Answers every modal window that comes up while a test runs, so that nothing waits for a user:
// message boxes with OK, the compare-error dialog with the button `answerMismatch` names.
class ModalAnswerer {
public:
    explicit ModalAnswerer(TCmpErrForm* compareErrors = nullptr) : compareErrors_(compareErrors) {
        // Every pass of the event loop, so that even a short command is caught while it runs.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    std::vector<ShownBox> boxes;
    std::vector<QString> mismatches;  // the difference lines shown
    const char* answerMismatch = "BitBtn1";
    // Runs at the first pass of the event loop: inside a command, its first progress call.
    std::function<void()> duringCommand;

private:
    void answer() {
        if (duringCommand) {
            std::exchange(duringCommand, nullptr)();
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible()) {
                boxes.push_back(
                    {box->windowTitle(), box->text(), box->windowModality(), box->parentWidget()});
                box->button(QMessageBox::Ok)->click();
            }
        }
        if (compareErrors_ && compareErrors_->isVisible()) {
            mismatches.push_back(compareErrors_->findChild<QLabel*>("ErrMes")->text());
            compareErrors_->findChild<QPushButton*>(answerMismatch)->click();
        }
    }

    TCmpErrForm* compareErrors_;
    QTimer timer_;
};

class FrontEndTest : public testing::Test {
protected:
    std::atomic<bool> cancelRequested = false;
    QWidget window;
    TProgForm progress{cancelRequested};
    TCmpErrForm compareErrors{MessageTexts(true)};
    GuiFrontEnd frontEnd{window};

    FrontEndTest() { frontEnd.attachDialogs(progress, compareErrors); }
};

TEST_F(FrontEndTest, MessagesComeInAnApplicationModalBoxOverTheWindow) {
    ModalAnswerer answerer;
    frontEnd.ShowMessage("データの読込でエラーが発生しました。");
    frontEnd.ShowMessage("No error found.");
    ASSERT_EQ(answerer.boxes.size(), 2u);
    for (const ShownBox& box : answerer.boxes) {
        EXPECT_EQ(box.title, "Pellam USB");
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
        EXPECT_EQ(box.parent, &window);
    }
    EXPECT_EQ(answerer.boxes[0].text, "データの読込でエラーが発生しました。");
    EXPECT_EQ(answerer.boxes[1].text, "No error found.");
}

TEST_F(FrontEndTest, AMessageFromAnActiveDialogStandsOverThatDialog) {
    QDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ModalAnswerer answerer;
    frontEnd.ShowMessage("No error found.");
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].parent, &dialog) << "focus must come back to the dialog";
}

TEST_F(FrontEndTest, StatusTextAndRefreshGoWhereTheWindowSaysAndNowhereBefore) {
    frontEnd.SetStatusText("lost");  // no sink yet: nothing to show it in, and no crash
    frontEnd.RefreshView();
    QStringList texts;
    int refreshes = 0;
    frontEnd.setStatusSink([&](const QString& text) { texts.append(text); });
    frontEnd.setRefreshView([&] { ++refreshes; });
    frontEnd.SetStatusText("中断しました");
    frontEnd.SetStatusText("");
    frontEnd.RefreshView();
    EXPECT_EQ(texts, QStringList({"中断しました", ""}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FrontEndTest, GuardSwitchesControlsOffAndRestoresWhatEachWasBefore) {
    QWidget panel(&window);
    auto* checkIt = new QPushButton("CheckIt!", &panel);
    auto* voltage = new QComboBox(&panel);
    voltage->setEnabled(false);  // a BRASK-10 is selected
    DataBuffer buffer{};
    buffer.fill(0xFF);
    auto* grid = new HexGrid(buffer, &window);
    grid->setActiveSize(256);
    QAction read("読み出し");
    QAction status("特殊機能設定(&S)");
    status.setEnabled(false);  // a 3-wire chip is selected
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    frontEnd.guardWhileRunning({&panel, checkIt, voltage, grid}, {&read, &status});

    // An edit still open when the command starts is what the command must use.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->setFocus();
    QTest::keyClicks(grid, "5");
    ASSERT_NE(grid->indexWidget(grid->currentIndex()), nullptr);  // the cell's editor is open

    EXPECT_FALSE(frontEnd.commandRunning());
    frontEnd.DisableDeviceCommands();
    EXPECT_TRUE(frontEnd.commandRunning());
    EXPECT_EQ(buffer[0], 0x05);
    EXPECT_FALSE(grid->isInputEnabled());
    EXPECT_TRUE(grid->isEnabled()) << "the grid still scrolls";
    for (QWidget* widget :
         {&panel, static_cast<QWidget*>(checkIt), static_cast<QWidget*>(voltage)}) {
        EXPECT_FALSE(widget->isEnabled());
    }
    EXPECT_FALSE(read.isEnabled());
    EXPECT_FALSE(status.isEnabled());

    // A command inside a command (write, then its compare) does not end the guard early.
    frontEnd.DisableDeviceCommands();
    frontEnd.EnableDeviceCommands();
    EXPECT_TRUE(frontEnd.commandRunning());
    EXPECT_FALSE(checkIt->isEnabled());
    EXPECT_FALSE(read.isEnabled());

    frontEnd.EnableDeviceCommands();
    EXPECT_FALSE(frontEnd.commandRunning());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(checkIt->isEnabled());
    EXPECT_FALSE(voltage->isEnabled());
    EXPECT_TRUE(grid->isInputEnabled());
    EXPECT_TRUE(read.isEnabled());
    EXPECT_FALSE(status.isEnabled());

    // An unmatched end changes nothing; a control gone meanwhile is skipped.
    frontEnd.EnableDeviceCommands();
    EXPECT_FALSE(frontEnd.commandRunning());
    EXPECT_FALSE(voltage->isEnabled());
    delete checkIt;
    frontEnd.DisableDeviceCommands();
    frontEnd.EnableDeviceCommands();
    EXPECT_TRUE(panel.isEnabled());
}

TEST_F(FrontEndTest, GridLockedBeforeTheCommandStaysLockedAfterIt) {
    DataBuffer buffer{};
    HexGrid grid(buffer);
    grid.setInputEnabled(false);
    frontEnd.guardWhileRunning({&grid}, {});
    frontEnd.DisableDeviceCommands();
    frontEnd.EnableDeviceCommands();
    EXPECT_FALSE(grid.isInputEnabled());
}

// The core's whole-chip commands over a simulated BRASK-10 with a 25C020, shown by this front end.
class FrontEndOverBenchTest : public testing::Test {
protected:
    class ChosenChip final : public Selection {
    public:
        int ChipRow() const override { return FindChipRow("25C020"); }
        int ProgrammerIndex() const override { return 0; }
        int VoltageRow() const override { return -1; }
        bool SixteenBitMode() const override { return false; }
    };

    void SetUp() override {
        ASSERT_NE(unit, nullptr);
        session.programmers.Enumerate(bench);
        chip.resize(256);
        for (std::size_t i = 0; i < chip.size(); ++i) {
            chip[i] = static_cast<std::uint8_t>(i * 7);
        }
        ASSERT_TRUE(unit->SetChipMemory(chip));
        buffer.fill(0xFF);
        frontEnd.attachDialogs(progress, compareErrors);
        frontEnd.setStatusSink([this](const QString& text) { statusTexts.append(text); });
        frontEnd.guardWhileRunning({&checkIt}, {&readAction});
    }

    sim::SimulatedBench bench;
    std::shared_ptr<sim::SimulatedUnit> unit = bench.Attach(sim::UnitModel::Brask10, 0, "25C020");
    ChosenChip selection;
    // As in the main window: the front end comes first, then the session, then the dialogs,
    // since the progress dialog sets the session's cancel flag.
    QWidget window;
    GuiFrontEnd frontEnd{window};
    DeviceSession session{bench, bench.clock(), frontEnd, selection, MessageTexts(true)};
    TProgForm progress{session.cancelRequested};
    TCmpErrForm compareErrors{MessageTexts(true)};
    std::vector<std::uint8_t> chip;
    DataBuffer buffer{};
    QStringList statusTexts;
    QPushButton checkIt{"CheckIt!"};
    QAction readAction{"読み出し"};
};

TEST_F(FrontEndOverBenchTest, CompareShowsProgressAndEachDifferenceInTheDialogs) {
    std::copy(chip.begin(), chip.end(), buffer.begin());
    buffer[0x12] = 0x5A;
    buffer[0x34] = 0xA5;
    ModalAnswerer answerer(&compareErrors);
    bool guardedMeanwhile = false;
    QString captionMeanwhile;
    answerer.duringCommand = [&] {
        guardedMeanwhile = frontEnd.commandRunning() && !checkIt.isEnabled() &&
                           !readAction.isEnabled() && progress.isVisible();
        captionMeanwhile = progress.windowTitle();
    };

    EXPECT_EQ(session.commands.CompareWholeChip(ChipAt(selection.ChipRow()), buffer),
              CommandOutcome::Differences);
    EXPECT_TRUE(guardedMeanwhile);
    EXPECT_EQ(captionMeanwhile, "データ比較中・・・");
    EXPECT_EQ(answerer.mismatches,
              std::vector<QString>(
                  {QString::asprintf("アドレス:00012h,バッファ:5Ah,データ:%02Xh", chip[0x12]),
                   QString::asprintf("アドレス:00034h,バッファ:A5h,データ:%02Xh", chip[0x34])}));
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(statusTexts.last(), "データの比較でエラーが発生しました。");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(compareErrors.isVisible());
    EXPECT_TRUE(checkIt.isEnabled());
    EXPECT_TRUE(readAction.isEnabled());
}

TEST_F(FrontEndOverBenchTest, AbortAtTheFirstDifferenceEndsTheCompare) {
    buffer[0x40] = static_cast<std::uint8_t>(chip[0x40] + 1);
    std::copy(chip.begin(), chip.begin() + 0x40, buffer.begin());
    ModalAnswerer answerer(&compareErrors);
    answerer.answerMismatch = "BitBtn2";
    EXPECT_EQ(session.commands.CompareWholeChip(ChipAt(selection.ChipRow()), buffer),
              CommandOutcome::Differences);
    EXPECT_EQ(answerer.mismatches.size(), 1u);
    EXPECT_EQ(statusTexts.last(), "データの比較でエラーが発生しました。");
}

TEST_F(FrontEndOverBenchTest, EscapeInTheProgressDialogCancelsAWrite) {
    std::fill(buffer.begin(), buffer.begin() + 256, 0x00);
    ModalAnswerer answerer(&compareErrors);
    answerer.duringCommand = [&] { QTest::keyClick(&progress, Qt::Key_Escape); };
    EXPECT_EQ(session.commands.WriteWholeChip(ChipAt(selection.ChipRow()), buffer),
              CommandOutcome::Cancelled);
    EXPECT_TRUE(session.cancelRequested);
    EXPECT_EQ(statusTexts.last(), "中断しました");
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(unit->ChipMemory(), chip) << "cancelled before the first page";
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(checkIt.isEnabled());
}

TEST_F(FrontEndOverBenchTest, SuccessfulCompareEndsInTheNoErrorBox) {
    std::copy(chip.begin(), chip.end(), buffer.begin());
    ModalAnswerer answerer(&compareErrors);
    EXPECT_EQ(session.commands.CompareWholeChip(ChipAt(selection.ChipRow()), buffer),
              CommandOutcome::Done);
    EXPECT_TRUE(answerer.mismatches.empty());
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "エラーは見つかりませんでした。");
    EXPECT_EQ(statusTexts.last(), "データ比較ＯＫ!");
}

}  // namespace
}  // namespace pellam

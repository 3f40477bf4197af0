/*
 * Drives the progress form and the compare-error form on their own, with no main window around
 * them. The progress tests call the form as a running operation would, begin, step and end, and
 * watch the gauge, the visibility and an atomic flag that the form sets when the user cancels. The
 * compare-error tests check the wording of a mismatch, then answer the box in five ways and check
 * the boolean that the blocking call returns.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "CmpErrFrm.h"
#include "ProgFrm.h"

namespace pellam {
namespace {

class ProgressDialog : public testing::Test {
protected:
    // Declared before the form, which keeps a reference to it: members are built in order and
    // destroyed in reverse, so the flag outlives the form.
    std::atomic<bool> cancelRequested = false;
    TProgForm form{cancelRequested};

    // Found by object name, which must match the one the form sets, since findChild returns null
    // for an unknown name.
    QProgressBar& bar() { return *form.findChild<QProgressBar*>("ProgressBar"); }
    QPushButton& cancelButton() { return *form.findChild<QPushButton*>("CancelBtn"); }
};

TEST_F(ProgressDialog, ShowsTheOperationBetweenBeginAndEnd) {
    EXPECT_EQ(form.windowTitle(), "処理状況");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Every text of it in the window's language (once "Progress" and "&Cancel" here too).
    EXPECT_EQ(form.findChild<QLabel*>("Label6")->text(), "進捗");
    EXPECT_EQ(cancelButton().text(), "キャンセル(&C)");

    form.ProgressCaption("データ読み込み中・・・");
    form.ProgressBegin(0, 200);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.windowTitle(), "データ読み込み中・・・");
    form.ProgressStep(100);
    EXPECT_EQ(bar().text(), "50%");
    form.ProgressEnd();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(cancelRequested);
}

TEST_F(ProgressDialog, GaugeTakesEveryNewRangeAndHoldsPositionsToItsEnds) {
    struct Step {
        int first;
        int last;
        int position;
        int percent;
    };
    // Percentages are rounded down: 32 of 127 is 25.2 and gives 25, and one step short of the
    // widest range gives 99, not 100. Positions outside the range count as its nearer end, so 500
    // in 0..127 gives 100.
    const Step steps[] = {
        {0x10000, 0x1FFFF, 0x18000, 50},  // an area read high in a large chip
        {0, 127, 32, 25},                 // then a small whole chip: a lower range
        {0, 127, 127, 100},
        {0, 127, 500, 100},  // beyond the end
        {100, 200, 50, 0},   // below the start
        {10, 5, 10, 0},      // last below first: an empty bar
        {10, 5, 7, 0},
        {INT_MIN, INT_MAX, INT_MAX - 1, 99},  // no overflow on the widest range
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << step.first << ".." << step.last << " @ " << step.position);
        // The same form begins again with no end in between, so each row also checks that the
        // previous range and position are dropped.
        form.ProgressBegin(step.first, step.last);
        EXPECT_EQ(form.percentDone(), 0);
        form.ProgressStep(step.position);
        EXPECT_EQ(form.percentDone(), step.percent);
        EXPECT_EQ(bar().value(), step.percent);
    }
}

TEST_F(ProgressDialog, CancelReachesARunningOperationThroughItsSteps) {
    form.ProgressBegin(0, 99);
    // The press is queued like a real click; only a step's event processing delivers it.
    QMetaObject::invokeMethod(&cancelButton(), "click", Qt::QueuedConnection);
    EXPECT_FALSE(cancelRequested);
    form.ProgressStep(1);
    EXPECT_TRUE(cancelRequested);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProgressDialog, EscapeCancelsButTheCloseBoxOnlyHides) {
    form.ProgressBegin(0, 99);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(cancelRequested);
    EXPECT_FALSE(form.isVisible());

    // Cleared by hand so that the Escape above cannot pass for a cancel by the close box.
    cancelRequested = false;
    form.ProgressBegin(0, 99);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(cancelRequested);
    EXPECT_FALSE(form.isVisible());
}

TEST(CompareErrorDialog, ShowsTheDifferenceInTheChosenLanguage) {
    struct Case {
        bool japanese;
        const char* text;
    };
    const Case cases[] = {
        {true, "アドレス:01A2Bh,バッファ:5Ah,データ:FFh"},
        {false, "Address:01A2Bh,buffer:5Ah,data:FFh"},
    };
    for (const Case& c : cases) {
        // Only the mismatch text follows the chosen language; the title, note and buttons are
        // expected in Japanese both times. The address is padded to five hex digits and the bytes
        // to two, so 0x1A2B reads 01A2Bh.
        TCmpErrForm form{MessageTexts(c.japanese)};
        EXPECT_EQ(form.windowTitle(), "データ比較エラー");
        // It comes up while the always-on-top progress dialog is showing, and must not hide.
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "※アドレスは、バイトアドレスです");
        EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->text(), "継続(&C)");
        EXPECT_EQ(form.findChild<QPushButton*>("BitBtn2")->text(), "中止(&A)");
        form.SetMismatch(0x1A2B, 0x5A, 0xFF);
        EXPECT_EQ(form.findChild<QLabel*>("ErrMes")->text(), c.text);
    }
}

TEST(CompareErrorDialog, ContinueGoesOnAndEverythingElseAborts) {
    struct Case {
        const char* name;
        std::function<void(TCmpErrForm&)> answer;
        bool goOn;
    };
    const Case cases[] = {
        {"continue", [](TCmpErrForm& f) { f.findChild<QPushButton*>("BitBtn1")->click(); }, true},
        {"Return", [](TCmpErrForm& f) { QTest::keyClick(&f, Qt::Key_Return); }, true},
        {"abort", [](TCmpErrForm& f) { f.findChild<QPushButton*>("BitBtn2")->click(); }, false},
        {"close box", [](TCmpErrForm& f) { f.close(); }, false},
        {"Escape", [](TCmpErrForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
    };
    // One form takes all the answers in turn, so an abort after a continue also shows that the
    // earlier result does not stick.
    TCmpErrForm form{MessageTexts(false)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        // Must be queued before ConfirmMismatch, which returns only once the box is answered; the
        // zero timer fires inside its event loop, while the text is still up to be read.
        QTimer::singleShot(0, &form, [&] {
            shown = form.findChild<QLabel*>("ErrMes")->text();
            c.answer(form);
        });
        EXPECT_EQ(form.ConfirmMismatch(0x12, 0x34, 0x56), c.goOn);
        EXPECT_EQ(shown, "Address:00012h,buffer:34h,data:56h");
        EXPECT_FALSE(form.isVisible());
    }
}

}  // namespace
}  // namespace pellam

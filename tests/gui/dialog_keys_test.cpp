// The keyboard in every dialog of the window, in both languages: Alt and a letter reaches one
// control only, so a close never shares its key with a device command, and Escape closes.
#include <QAbstractButton>
#include <QFileDialog>
#include <QKeySequence>
#include <map>
#include <set>

#include "PellamApplication.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

class DialogKeysTest : public MainWindowTest {
protected:
    void TearDown() override { PellamApplication::UseLanguage(Language::Japanese); }
};

// The access key a control answers to: a button's own, or a label's that hands the focus on.
QString AccessCaption(const QWidget& widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<const QLabel*>(&widget); label && label->buddy()) {
        return label->text();
    }
    return {};
}

TEST_F(DialogKeysTest, AccessKeysAreUniqueAndEscapeClosesEveryDialog) {
    const std::set<std::string> expected = {
        "pellam::TModForm",  "pellam::TAreaForm", "pellam::TStatusForm", "pellam::TCmpErrForm",
        "pellam::TProgForm", "pellam::TFillForm", "pellam::TFindForm",   "pellam::TAboutForm",
    };
    for (Language language : {Language::Japanese, Language::English}) {
        SCOPED_TRACE(language == Language::Japanese ? "Japanese" : "English");
        ASSERT_TRUE(PellamApplication::UseLanguage(language));
        start();
        std::set<std::string> walked;
        for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QFileDialog*>(dialog)) {
                continue;  // the system's or Qt's own
            }
            const std::string name = dialog->metaObject()->className();
            SCOPED_TRACE(name);
            walked.insert(name);
            // The About box stays up to be looked at; boxes a dialog brings up are answered.
            watcher.answering = !qobject_cast<TAboutForm*>(dialog);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

            std::map<QKeySequence, QString> keys;
            for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
                const QString caption = AccessCaption(*widget);
                const QKeySequence key = QKeySequence::mnemonic(caption);
                if (!widget->isVisibleTo(dialog) || key.isEmpty()) {
                    continue;
                }
                const auto [kept, fresh] = keys.emplace(key, caption);
                EXPECT_TRUE(fresh) << caption.toStdString() << " and " << kept->second.toStdString()
                                   << " share " << key.toString().toStdString();
            }

            QWidget* focused = dialog->focusWidget();
            QTest::keyClick(focused ? focused : dialog, Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        }
        EXPECT_EQ(walked, expected);
        window->session().cancelRequested = false;  // Escape in the progress dialog cancels
        watcher.answering = true;
        stop();
    }
}

}  // namespace
}  // namespace pellam

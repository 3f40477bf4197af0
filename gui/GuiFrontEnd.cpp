/*
 * Passes messages, status texts, progress and compare questions on to Qt dialogs and callbacks
 * that are attached after construction; while one is absent, its calls do nothing or answer false.
 * Around a device command it switches the guarded controls off and later gives each its former
 * state back. A depth counter shared by DisableDeviceCommands and EnableDeviceCommands lets only
 * the outermost pair act, so the calls must balance.
 */
#include "GuiFrontEnd.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "CmpErrFrm.h"
#include "ProgFrm.h"
#include "grid/HexGrid.h"

namespace pellam {
namespace {

// The widget's own setting, whatever its parents say: a child of a disabled panel is not
// disabled for reasons of its own and must come back on with the panel.
bool EnabledOfItsOwn(const QWidget& widget) {
    // Qt sets this attribute on an explicit setEnabled(false), whereas isEnabled() is also false
    // when just a parent is disabled.
    return !widget.testAttribute(Qt::WA_ForceDisabled);
}

}  // namespace

GuiFrontEnd::GuiFrontEnd(QWidget& messageParent) : messageParent_(messageParent) {}

void GuiFrontEnd::attachDialogs(TProgForm& progress, TCmpErrForm& compareErrors) {
    progress_ = &progress;
    compareErrors_ = &compareErrors;
}

void GuiFrontEnd::setStatusSink(std::function<void(const QString&)> sink) {
    statusSink_ = std::move(sink);
}

void GuiFrontEnd::setRefreshView(std::function<void()> refresh) {
    refreshView_ = std::move(refresh);
}

// Replaces both lists and with them the saved states, so call it while no command runs: entries
// added in between would come back enabled whatever they were before.
void GuiFrontEnd::guardWhileRunning(QList<QWidget*> widgets, QList<QAction*> actions) {
    widgets_.clear();
    for (QWidget* widget : widgets) {
        widgets_.append({widget});
    }
    actions_.clear();
    for (QAction* action : actions) {
        actions_.append({action});
    }
}

bool GuiFrontEnd::commandRunning() const {
    return runningDepth_ > 0;
}

void GuiFrontEnd::ShowMessage(const std::string& text) {
    // Over the window the user works in (a dialog, say), so that focus returns there and not
    // to the main window when the box closes.
    QWidget* active = QApplication::activeWindow();
    // With no visible active window, the box falls back to the parent given at construction.
    QWidget* parent = active && active->isVisible() ? active : &messageParent_;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pellam USB"), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void GuiFrontEnd::SetStatusText(const std::string& text) {
    if (statusSink_) {
        statusSink_(QString::fromStdString(text));
    }
}

void GuiFrontEnd::ProgressCaption(const std::string& text) {
    if (progress_) {
        progress_->ProgressCaption(QString::fromStdString(text));
    }
}

void GuiFrontEnd::ProgressBegin(int first, int last) {
    if (progress_) {
        progress_->ProgressBegin(first, last);
    }
}

void GuiFrontEnd::ProgressStep(int position) {
    if (progress_) {
        progress_->ProgressStep(position);
    }
}

void GuiFrontEnd::ProgressEnd() {
    if (progress_) {
        progress_->ProgressEnd();
    }
}

bool GuiFrontEnd::ConfirmMismatch(int address, int bufferByte, int chipByte) {
    return compareErrors_ && compareErrors_->ConfirmMismatch(address, bufferByte, chipByte);
}

void GuiFrontEnd::DisableDeviceCommands() {
    // The test sees the count before it is raised: the first call finds 0 and goes on, a nested
    // one finds 1, leaves 2 and returns.
    if (runningDepth_++ > 0) {
        return;
    }
    for (Guarded<QWidget>& guarded : widgets_) {
        // The QPointer becomes null when its control is deleted, so a guarded widget may go away
        // at any time.
        if (!guarded.control) {
            continue;
        }
        if (auto* grid = qobject_cast<HexGrid*>(guarded.control.data())) {
            guarded.wasEnabled = grid->isInputEnabled();
            grid->setInputEnabled(false);  // commits an open edit before the command uses it
        } else {
            // If a panel and its child are both guarded, the panel may already be off here;
            // isEnabled() would then save false for the child and leave it off afterwards.
            guarded.wasEnabled = EnabledOfItsOwn(*guarded.control);
            guarded.control->setEnabled(false);
        }
    }
    for (Guarded<QAction>& guarded : actions_) {
        if (guarded.control) {
            guarded.wasEnabled = guarded.control->isEnabled();
            guarded.control->setEnabled(false);
        }
    }
}

void GuiFrontEnd::EnableDeviceCommands() {
    // At 2 the count drops to 1 and nothing changes; at 1 it drops to 0 and the controls return. A
    // call at 0 is ignored, so the count never goes negative.
    if (runningDepth_ == 0 || --runningDepth_ > 0) {
        return;
    }
    for (const Guarded<QWidget>& guarded : widgets_) {
        if (!guarded.control) {
            continue;
        }
        if (auto* grid = qobject_cast<HexGrid*>(guarded.control.data())) {
            grid->setInputEnabled(guarded.wasEnabled);
        } else {
            guarded.control->setEnabled(guarded.wasEnabled);
        }
    }
    for (const Guarded<QAction>& guarded : actions_) {
        if (guarded.control) {
            guarded.control->setEnabled(guarded.wasEnabled);
        }
    }
}

void GuiFrontEnd::RefreshView() {
    if (refreshView_) {
        refreshView_();
    }
}

}  // namespace pellam

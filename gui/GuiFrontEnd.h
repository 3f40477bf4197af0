// The Qt program's side of the core's ports: message boxes, the status text, the progress and
// compare-error dialogs, and the guard that switches off what could disturb a command.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "ui/ports.h"

class QAction;
class QWidget;

namespace pellam {

class TCmpErrForm;
class TProgForm;

class GuiFrontEnd final : public UserInterface {
public:
    explicit GuiFrontEnd(QWidget& messageParent);

    // The dialogs are made after the device session that needs this front end. Until they are
    // attached, progress shows nothing and a difference ends the compare.
    void attachDialogs(TProgForm& progress, TCmpErrForm& compareErrors);

    // Where status texts go (the main window's status bar panel 0) and how the view refreshes.
    void setStatusSink(std::function<void(const QString&)> sink);
    void setRefreshView(std::function<void()> refresh);
    // Controls switched off while a device command runs, and back on after. A hex grid among
    // the widgets stays scrollable; only its editing is switched off.
    void guardWhileRunning(QList<QWidget*> widgets, QList<QAction*> actions);
    bool commandRunning() const;

    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void ProgressCaption(const std::string& text) override;
    void ProgressBegin(int first, int last) override;
    void ProgressStep(int position) override;
    void ProgressEnd() override;
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override;
    // Nested calls count: only the outermost pair switches the controls.
    void DisableDeviceCommands() override;
    void EnableDeviceCommands() override;
    void RefreshView() override;

private:
    // A guarded control and whether it was enabled for reasons of its own before the command.
    template <typename Control>
    struct Guarded {
        QPointer<Control> control;
        bool wasEnabled = true;
    };

    QWidget& messageParent_;
    TProgForm* progress_ = nullptr;
    TCmpErrForm* compareErrors_ = nullptr;
    std::function<void(const QString&)> statusSink_;
    std::function<void()> refreshView_;
    QList<Guarded<QWidget>> widgets_;
    QList<Guarded<QAction>> actions_;
    int runningDepth_ = 0;
};

}  // namespace pellam

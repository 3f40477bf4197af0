// The main window: tool bar, menus, the selection panel (programmer, chip type, voltage), the hex
// grid over the chip image and the status bar. It owns, for the whole run, the image, the
// programmer list with its connection, and the six dialogs created after it.
#pragma once

#include <QComboBox>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "base/result.h"
#include "data/data_buffer.h"
#include "link/clock.h"
#include "link/driver.h"
#include "production/image_save_failures.h"
#include "production/program_request.h"
#include "ui/ports.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolBar;
class QWidget;

namespace pellam {

class DeviceSession;
class GuiFrontEnd;
class HexGrid;
class ImageEditor;
class TAboutForm;
class TAreaForm;
class TCmpErrForm;
class TModForm;
class TProgForm;
class TStatusForm;
class ProductionView;

// A drop-down list that tells when it is about to open, so that it can be filled afresh first.
class DropDownList : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void dropDown();
};

// What the window takes from outside: the command line and where the settings live.
struct MainFormSetup {
    std::vector<std::string> arguments;  // after the program's name
    std::string settingsPath;
    std::string executableFolder;  // where a FileName setting without a folder points
};

class TMainForm : public QMainWindow, private Selection {
    Q_OBJECT

public:
    // Runs the start-up sequence (FormCreate), then creates the dialogs in their order.
    TMainForm(ProgrammerDriver& driver, Clock& clock, MainFormSetup setup,
              QWidget* parent = nullptr);
    // FormDestroy.
    ~TMainForm() override;

    // Releases the programmer, then saves the settings, once: when the window closes, else when it
    // is destroyed.
    void FormDestroy();
    // Saves the settings now; a file that cannot be written is told with the system's reason.
    void storeSettings();
    // Ends the program as the user would, within kStopMilliseconds: a running device command is
    // cancelled as Cancel does, open dialogs and message boxes are dismissed, and the window
    // closes as soon as no command runs. Changes to the image not saved are not asked about,
    // since nobody may be there to answer.
    void stop();
    // Every open dialog and message box answered as by Esc.
    static void DismissDialogs();
    bool commandRunning() const;
    static constexpr int kStopMilliseconds = 2000;

    DataBuffer& dataBuffer() { return *dataBuffer_; }
    DeviceSession& session() { return *session_; }
    // The status texts of device commands (panel 0).
    QString statusText() const;
    // Status bar panel 2 while the grid is locked against editing.
    static QString EditLockText();
    // A chip change the simulated bench could not save is lost: the reason is shown once the
    // running command is over; on a production round's unit it fails that unit.
    void reportImageSaveFailure(const std::string& error);
    // The production view over the job file at `path`, in place of the normal view; a job that
    // cannot be opened is told in a message. closeJob returns to the normal view as it was.
    void openJob(const std::string& path);
    void closeJob();
    ProductionView* productionView() const { return jobView_; }
    // FormActivate has run: the window was activated once.
    bool isActivated() const { return activated_; }
    // The file the image was last loaded from or saved to; empty when none.
    QString imageFileName() const { return imageFileName_; }

    // Controls, named as the handlers refer to them.
    QToolBar* ToolBar;
    QAction *sbOpen, *sbSave, *sbRead, *sbWrite, *sbCompare, *VWriteBtn, *sbModify, *sbReadWrite,
        *sbFill;
    QMenu *mnFile, *mnEdit, *mnTool, *mnHelp;
    QAction *mnOpen, *mnSave, *mnExit;
    QAction *mnOpenJob, *mnSaveJob;
    QAction *mnRead, *mnWrite, *mnCheck, *mnVWrite, *mnModify, *mnAWrite, *mnStatus, *mnClear,
        *mnDsEdit;
    QAction* mnAbout;
    QWidget* Panel1;
    DropDownList* BRASKTYPE;
    QPushButton* CheckBtn;
    QLabel* Label2;
    QComboBox* ChipType;
    QWidget* BitLen;  // the hidden 8/16-bit mode group
    QRadioButton *BitLen8, *BitLen16;
    QComboBox* Voltage;
    HexGrid* Grid;
    ImageEditor* Editor;  // the Edit menu, the grid's right-click menu and the image's history
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;
    QFileDialog *FOpenDlg, *FSaveDlg;

    // The dialogs, created once after the main window.
    TAboutForm* AboutForm = nullptr;
    TModForm* ModForm = nullptr;
    TProgForm* ProgForm = nullptr;
    TCmpErrForm* CmpErrForm = nullptr;
    TAreaForm* AreaForm = nullptr;
    TStatusForm* StatusForm = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Selection: what the device logic reads from the controls.
    int ChipRow() const override;
    int ProgrammerIndex() const override;
    int VoltageRow() const override;
    bool SixteenBitMode() const override;

    void buildMenus();
    QAction* command(QMenu* menu, const QString& caption, void (TMainForm::*handler)());
    void startCommand();
    void buildToolBar();
    void buildPanel();
    void buildProgrammerControls();
    void buildChipControls();
    void buildStatusBar();
    void buildFileDialogs();
    void createDialogs();
    void recordImageChanges();
    QList<QWidget*> guardedWidgets() const;
    QList<QAction*> guardedActions() const;

    void FormCreate();
    void FormActivate();
    void LoadSettings();
    Result<void> SaveSettings();
    void placeWindow(const std::optional<SettingsValues::WindowPlace>& saved);
    void applySizeLimits();
    void stopStep();
    bool stopping() const { return stopTimer_ != nullptr; }
    int activeSize() const;
    void refreshView();
    void showMessage(int messageId);
    // Loads the file over the image; on failure, the message that names the file and says why.
    std::optional<std::string> loadImageFile(const std::string& name, bool eraseFirst);
    // The image is the file's now: the title names it, Save offers it, and it has no changes.
    void setImageFile(const QString& name);
    void showImageTitle();
    // The save dialog, then the save; false when cancelled or failed (and told).
    bool saveImage();
    // Changes to the image not saved are saved or dropped as the user answers; false: keep the
    // window open.
    bool imageChangesSettled();
    bool roundStopConfirmed();  // asked when the window is closed during a round
    bool imageReplaceConfirmed(const QString& image);

    void RefreshProgrammerList();
    void showVoltageInUse();
    void BRASKTYPEChange(int index);
    void CheckBtnClick();
    void ChipTypeChange();

    void mnReadClick();
    void mnWriteClick();
    void mnCheckClick();
    void VWriteBtnClick();
    void mnOpenClick();
    void mnSaveClick();
    void mnClearClick();
    void mnDsEditClick();
    void mnModifyClick();
    void mnAWriteClick();
    void mnStatusClick();
    void mnAboutClick();
    void mnOpenJobClick();
    void mnSaveJobClick();
    QString jobFolder() const;

    ProgrammerDriver& driver_;
    Clock& clock_;
    const MainFormSetup setup_;
    bool activated_ = false;
    bool helpRequested_ = false;
    std::optional<std::string> startupFileFailure_;  // told once the window is shown
    std::string startupFileName_;
    std::unique_ptr<pellam::DataBuffer> dataBuffer_;
    std::unique_ptr<GuiFrontEnd> frontEnd_;
    std::unique_ptr<DeviceSession> session_;
    bool applyingSizeLimits_ = false;
    QTimer* stopTimer_ = nullptr;  // retries the close while a cancelled command unwinds
    QString imageFileName_;
    bool destroyed_ = false;   // FormDestroy has run
    bool destroying_ = false;  // in the destructor: nobody sees a box any more
    ProductionView* jobView_ = nullptr;
    ImageSaveFailures roundImageSaveFailures_;  // a round's units', taken by each unit
    QWidget* normalView_ = nullptr;             // kept while the production view takes its place
    QList<QPair<QObject*, bool>> lockedByJob_;  // each with whether it was enabled
    bool toolBarShown_ = true;
    bool closeAfterRound_ = false;  // a close waits for the round it stopped
    ProgramRequest lastJob_;        // the production settings a saved job starts from
    QString jobFolder_;             // where a job was last opened or saved
};

}  // namespace pellam

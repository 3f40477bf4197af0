// The main window's controls: menus, tool bar, selection panel, grid and status bar.
#include "MainFrm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

#include "AboutFrm.h"
#include "AreaFrm.h"
#include "CmpErrFrm.h"
#include "FormFont.h"
#include "GuiFrontEnd.h"
#include "ImageEditor.h"
#include "ModFrm.h"
#include "ProgFrm.h"
#include "StatusFrm.h"
#include "app/command_line.h"
#include "app/window_size.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "grid/HexGrid.h"
#include "link/programmer_model.h"

namespace pellam {
namespace {

constexpr int kToolBarHeight = 40;
// A minimum for each button; 32 pixels fit the 40 of the bar because buildToolBar takes away the
// top and bottom margins.
constexpr int kToolButtonWidth = 48;
constexpr int kToolButtonHeight = 32;
constexpr int kPanelHeight = 30;
// Widths of status panels 0, 1 and 2, in that order; the last is only a lower bound, see
// buildStatusBar.
constexpr int kStatusPanelWidths[] = {400, 80, 50};

}  // namespace

// The signal goes out before the base class opens the list, so a directly connected slot can
// refill the rows first. The other way round, the popup would open with the old rows.
void DropDownList::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

// The order of the steps matters. The editor's menu goes in before mnTool, so the menus come
// first; the layout needs Panel1 and Grid; the checksum connection needs StatusPanel1; the editor
// needs the grid and the front end. createDialogs dereferences session_, so it follows FormCreate,
// and recordImageChanges looks for buttons inside the dialogs, so it comes after them.
TMainForm::TMainForm(ProgrammerDriver& driver, Clock& clock, MainFormSetup setup, QWidget* parent)
    : QMainWindow(parent),
      driver_(driver),
      clock_(clock),
      setup_(std::move(setup)),
      dataBuffer_(std::make_unique<pellam::DataBuffer>()) {
    setFont(FormFont());
    buildMenus();
    buildToolBar();
    buildPanel();
    Grid = new HexGrid(*dataBuffer_, this);
    Grid->setObjectName("Grid");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Grid, 1);
    setCentralWidget(central);
    buildStatusBar();
    buildFileDialogs();
    connect(Grid, &HexGrid::checksumChanged, StatusPanel1, &QLabel::setText);
    frontEnd_ = std::make_unique<GuiFrontEnd>(*this);
    frontEnd_->setStatusSink([this](const QString& text) { StatusPanel0->setText(text); });
    frontEnd_->setRefreshView([this] { Grid->refresh(); });
    // The editor gets references to the window, grid, buffer and front end, not copies, so all
    // four have to exist before this line and stay valid while the editor uses them.
    Editor =
        new ImageEditor({*this, *Grid, *dataBuffer_, *frontEnd_, [this] { return statusText(); },
                         [this](int messageId) { showMessage(messageId); }},
                        this);
    mnEdit = Editor->addMenu(*menuBar(), mnTool->menuAction());
    showImageTitle();
    // The window's modified mark follows the stack: one recorded step after a clean state sets it,
    // and undoing that step clears it again. No handler has to set the mark for its own change.
    connect(&Editor->history().stack(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
    resize(kMainWindowWidth, kMainWindowHeight);  // placed on the screen with the settings

    FormCreate();
    Editor->history().startHere();  // the start-up image is no change of the user's
    createDialogs();
    recordImageChanges();
    // Queued, so the job opens from the event loop after this constructor has returned, not in the
    // middle of it. The lambda copies the path because the local string is gone by then.
    if (const std::string job = ParseCommandLine(setup_.arguments).jobFile; !job.empty()) {
        QMetaObject::invokeMethod(
            this, [this, job] { openJob(job); }, Qt::QueuedConnection);
    }
}

// Items made with command() clear the status text before they run. Exit, the edit lock and About
// are connected directly and leave the text as it is.
void TMainForm::buildMenus() {
    mnFile = menuBar()->addMenu(tr("ファイル(&F)"));
    mnOpen = command(mnFile, tr("ファイルを開く(&O)"), &TMainForm::mnOpenClick);
    mnSave = command(mnFile, tr("ファイルを保存(&S)"), &TMainForm::mnSaveClick);
    mnOpenJob = command(mnFile, tr("ジョブを開く(&J)..."), &TMainForm::mnOpenJobClick);
    mnSaveJob = command(mnFile, tr("ジョブとして保存(&B)..."), &TMainForm::mnSaveJobClick);
    mnExit = mnFile->addAction(tr("プログラム終了(&X)"), this, &QWidget::close);

    mnTool = menuBar()->addMenu(tr("ツール(&T)"));
    mnRead = command(mnTool, tr("デバイスデータの読み込み(&R)"), &TMainForm::mnReadClick);
    mnWrite = command(mnTool, tr("デバイスへの書込み(&W)"), &TMainForm::mnWriteClick);
    mnCheck = command(mnTool, tr("デバイスのチェック(&C)"), &TMainForm::mnCheckClick);
    mnVWrite = command(mnTool, tr("書き込み＆ベリファイ(&V)"), &TMainForm::VWriteBtnClick);
    mnTool->addSeparator()->setObjectName("N2");
    mnModify = command(mnTool, tr("データモディファイ(&M)"), &TMainForm::mnModifyClick);
    mnAWrite = command(mnTool, tr("領域を指定してアクセス(&E)"), &TMainForm::mnAWriteClick);
    mnStatus = command(mnTool, tr("特殊機能設定(&S)"), &TMainForm::mnStatusClick);
    mnTool->addSeparator()->setObjectName("N1");
    mnClear = command(mnTool, tr("バッファのクリア(&X)"), &TMainForm::mnClearClick);
    mnDsEdit = mnTool->addAction(tr("編集不可(&D)"));
    mnDsEdit->setCheckable(true);
    // Connected to triggered, which a user's click sends but setChecked() in code does not, so
    // setting the check mark from the program does not run the handler.
    connect(mnDsEdit, &QAction::triggered, this, &TMainForm::mnDsEditClick);

    mnHelp = menuBar()->addMenu(tr("ヘルプ(&H)"));
    mnAbout = mnHelp->addAction(tr("バージョン情報(&V)"), this, &TMainForm::mnAboutClick);

    // Object names let findChild and style sheets reach the items. The two separators get theirs
    // where they are added, since no member keeps them.
    const std::pair<QObject*, const char*> names[] = {
        {mnFile, "mnFile"},     {mnOpen, "mnOpen"},       {mnSave, "mnSave"},
        {mnExit, "mnExit"},     {mnTool, "mnTool"},       {mnRead, "mnRead"},
        {mnWrite, "mnWrite"},   {mnCheck, "mnCheck"},     {mnVWrite, "mnVWrite"},
        {mnModify, "mnModify"}, {mnAWrite, "mnAWrite"},   {mnStatus, "mnStatus"},
        {mnClear, "mnClear"},   {mnDsEdit, "mnDsEdit"},   {mnHelp, "mnHelp"},
        {mnAbout, "mnAbout"},   {mnOpenJob, "mnOpenJob"}, {mnSaveJob, "mnSaveJob"},
    };
    for (const auto& [object, name] : names) {
        object->setObjectName(name);
    }
}

// A command replaces whatever the status line said before it.
QAction* TMainForm::command(QMenu* menu, const QString& caption, void (TMainForm::*handler)()) {
    QAction* action = menu->addAction(caption);
    // startCommand has to be connected before the handler: slots run in that order, and the other
    // way round it would wipe out the status text the handler has just written.
    connect(action, &QAction::triggered, this, &TMainForm::startCommand);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

// Empties panel 0 only; the checksum and the edit lock panels keep their text.
void TMainForm::startCommand() {
    StatusPanel0->clear();
}

void TMainForm::buildToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setFixedHeight(kToolBarHeight);
    // The buttons take the bar's whole height: within the style's margins a caption under its
    // picture loses the bottom of its letters ("p", "y").
    const QMargins margins = ToolBar->layout()->contentsMargins();
    ToolBar->layout()->setContentsMargins(margins.left(), 0, margins.right(), 0);
    // The main window's own popup menu would offer this action, and with it the user could hide
    // the bar.
    ToolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);  // the tool bar stays

    // Makes one tool button. Its action is a separate QAction from the menu item with the same
    // handler, so whatever hangs on triggered, such as the history's recording, has to be
    // connected to both. As in command(), the status text is cleared before the handler runs.
    auto button = [this](const char* name, const QString& caption, const QString& hint,
                         QStyle::StandardPixmap picture, void (TMainForm::*handler)()) {
        QAction* action = ToolBar->addAction(style()->standardIcon(picture), caption);
        action->setObjectName(name);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, &TMainForm::startCommand);
        connect(action, &QAction::triggered, this, handler);
        // The bar creates the button widget inside addAction, so it can be looked up and sized
        // only after that call.
        ToolBar->widgetForAction(action)->setMinimumSize(kToolButtonWidth, kToolButtonHeight);
        return action;
    };
    sbOpen = button("sbOpen", tr("開く"), tr("ファイルを開く"), QStyle::SP_DialogOpenButton,
                    &TMainForm::mnOpenClick);
    sbSave = button("sbSave", tr("保存"), tr("ファイルを保存"), QStyle::SP_DialogSaveButton,
                    &TMainForm::mnSaveClick);
    ToolBar->addSeparator();
    sbRead = button("sbRead", tr("読み出し"), tr("デバイスの読み出し"), QStyle::SP_ArrowDown,
                    &TMainForm::mnReadClick);
    ToolBar->addSeparator();
    sbWrite = button("sbWrite", tr("書き込み"), tr("デバイスの書き込み"), QStyle::SP_ArrowUp,
                     &TMainForm::mnWriteClick);
    sbCompare = button("sbCompare", tr("比較"), tr("デバイスの比較"),
                       QStyle::SP_FileDialogContentsView, &TMainForm::mnCheckClick);
    VWriteBtn = button("VWriteBtn", tr("自動書込"), tr("書き込み＆ベリファイ"),
                       QStyle::SP_DialogApplyButton, &TMainForm::VWriteBtnClick);
    ToolBar->addSeparator();
    sbModify = button("sbModify", tr("ﾓﾃﾞｨﾌｧｲ"), tr("デバイスのモディファイ"),
                      QStyle::SP_FileDialogDetailedView, &TMainForm::mnModifyClick);
    sbReadWrite = button("sbReadWrite", tr("領域指定"), tr("領域を指定して読み書き"),
                         QStyle::SP_FileDialogListView, &TMainForm::mnAWriteClick);
    sbFill = button("sbFill", tr("クリア"), tr("バッファのクリア"), QStyle::SP_DialogResetButton,
                    &TMainForm::mnClearClick);
}

// The programmer, its check, the chip type, the 3-wire parts' mode and the supply, in a row.
void TMainForm::buildPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(kPanelHeight);
    // Both calls fill in the member pointers that the layout below adds; a control missing at that
    // point would be added as null.
    buildProgrammerControls();
    buildChipControls();
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(BRASKTYPE);
    layout->addWidget(CheckBtn);
    layout->addSpacing(12);
    layout->addWidget(Label2);
    layout->addWidget(ChipType);
    // While BitLen is hidden the layout gives it no room, so Voltage stands directly beside
    // ChipType.
    layout->addWidget(BitLen);
    layout->addWidget(Voltage);
    layout->addStretch();
}

void TMainForm::buildProgrammerControls() {
    BRASKTYPE = new DropDownList(Panel1);
    BRASKTYPE->setObjectName("BRASKTYPE");
    BRASKTYPE->setMinimumWidth(110);
    // Shown while no row is selected, that is while the current index is -1.
    BRASKTYPE->setPlaceholderText(tr("プログラマなし"));
    // The list is refilled each time it is about to open, through the signal from showPopup().
    connect(BRASKTYPE, &DropDownList::dropDown, this, &TMainForm::RefreshProgrammerList);
    // The activated signal comes only from a choice by the user, so refilling the list or setting
    // its index in code does not call BRASKTYPEChange. It also comes when the user picks the row
    // already selected.
    connect(BRASKTYPE, &QComboBox::activated, this, &TMainForm::BRASKTYPEChange);

    CheckBtn = new QPushButton(tr("CheckIt!"), Panel1);
    CheckBtn->setObjectName("CheckBtn");
    connect(CheckBtn, &QPushButton::clicked, this, &TMainForm::CheckBtnClick);
}

void TMainForm::buildChipControls() {
    Label2 = new QLabel(tr("デバイス"), Panel1);
    Label2->setObjectName("Label2");

    ChipType = new QComboBox(Panel1);
    ChipType->setObjectName("ChipType");
    // Rows are added in catalogue order, so a row number in the list is also the index for ChipAt.
    // Sorting or filtering the list would break that match. The name is passed with its length and
    // needs no terminating zero.
    for (int row = 0; row < kChipTypeCount; ++row) {
        ChipType->addItem(QString::fromUtf8(ChipAt(row).name.data(),
                                            static_cast<qsizetype>(ChipAt(row).name.size())));
    }
    ChipType->setMaxVisibleItems(kChipTypeCount);
    Label2->setBuddy(ChipType);
    connect(ChipType, &QComboBox::activated, this, &TMainForm::ChipTypeChange);

    BitLen = new QWidget(Panel1);
    BitLen->setObjectName("BitLen");
    BitLen->setToolTip(tr("モード"));
    BitLen8 = new QRadioButton(QStringLiteral("8Bit"), BitLen);
    BitLen16 = new QRadioButton(QStringLiteral("16Bit"), BitLen);
    // Radio buttons with the same parent exclude each other, so checking 8Bit unchecks this one.
    // BitLen as their parent keeps the pair apart from other radio buttons.
    BitLen16->setChecked(true);
    auto* modes = new QHBoxLayout(BitLen);
    modes->addWidget(BitLen8);
    modes->addWidget(BitLen16);
    BitLen->hide();

    Voltage = new QComboBox(Panel1);
    Voltage->setObjectName("Voltage");
    // The row number is the index into kSupplyVoltages, so the two have to keep the same order.
    for (const SupplyVoltage& voltage : kSupplyVoltages) {
        Voltage->addItem(QString::fromLatin1(voltage.volts) + "V");
    }
    // Adding the first item to an empty box selects it, so the selection can be removed only after
    // the loop. The box then starts blank.
    Voltage->setCurrentIndex(-1);
    Voltage->setMinimumWidth(64);
    Voltage->setEnabled(false);
}

void TMainForm::buildStatusBar() {
    // Addresses of the member pointers, so that the loop can fill them in. The order has to match
    // kStatusPanelWidths: 400 for panel 0, 80 for panel 1, 50 for panel 2.
    QLabel** panels[] = {&StatusPanel0, &StatusPanel1, &StatusPanel2};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(kStatusPanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(panel);
        *panels[i] = panel;
    }
    // The lock's text shows whole: centred, it has no frame indent and fits 50 pixels at 12;
    // the panel grows where a font needs more.
    StatusPanel2->setAlignment(Qt::AlignCenter);
    // The text is put in only to be measured and is cleared again below, so the panel starts
    // empty. A size hint of 46 leaves the width at 50, one of 58 makes it 58. Measured without the
    // text, the hint would say nothing about the room the text needs.
    StatusPanel2->setText(EditLockText());
    StatusPanel2->setFixedWidth(std::max(kStatusPanelWidths[2], StatusPanel2->sizeHint().width()));
    StatusPanel2->clear();
    statusBar()->setObjectName("StatusBar");
}

// Needs session_ and frontEnd_ already set, because the dialogs receive references to what they
// point at. The main window is each dialog's parent and so deletes it.
void TMainForm::createDialogs() {
    AboutForm = new TAboutForm(this);
    ModForm = new TModForm({*session_, *frontEnd_, *this, *dataBuffer_}, this);
    ProgForm = new TProgForm(session_->cancelRequested, this);
    CmpErrForm = new TCmpErrForm(session_->texts, this);
    // The dialog is not given the grid itself; the callback lets it have a cell edit still in
    // progress committed to the image.
    AreaForm = new TAreaForm(
        {*session_, *dataBuffer_, *this, *frontEnd_, [this] { Grid->commitEdit(); }}, this);
    StatusForm = new TStatusForm(*session_, *this, clock_, this);

    frontEnd_->attachDialogs(*ProgForm, *CmpErrForm);
    // Each name has to be the object name of a QPushButton in that dialog. For a name that is not
    // found, findChild returns null, Qt only prints a warning, and that button no longer clears
    // the status text.
    const std::pair<QWidget*, std::vector<const char*>> commandButtons[] = {
        {ModForm, {"ReadBtn", "WriteBtn"}},
        {AreaForm, {"ReadBtn", "WriteBtn", "CmpBtn"}},
        {StatusForm, {"ReadBtn", "WriteBtn", "SectErBtn", "ChipErBtn", "RdIDBtn"}},
    };
    for (const auto& [dialog, names] : commandButtons) {
        for (const char* name : names) {
            // Pressed comes before the click's own handler.
            connect(dialog->findChild<QPushButton*>(name), &QPushButton::pressed, this,
                    &TMainForm::startCommand);
        }
    }
    // Comes last because guardedWidgets() lists dialogs created above; earlier, their pointers
    // would still be null.
    frontEnd_->guardWhileRunning(guardedWidgets(), guardedActions());
}

// Everything that could start a second device command, change the chip type or the programmer,
// or change the image while a device command runs; the grid keeps scrolling but takes no typing.
// A drop and closing the window are refused while a command runs.
QList<QWidget*> TMainForm::guardedWidgets() const {
    // ToolBar stands for all of its buttons, which is why guardedActions() names no tool bar
    // action. ProgForm is not in the list; it is the dialog built on the session's
    // cancelRequested.
    return {ToolBar, BRASKTYPE, CheckBtn, ChipType, Voltage, Grid, ModForm, AreaForm, StatusForm};
}

QList<QAction*> TMainForm::guardedActions() const {
    // The editor adds its own items, so a new Edit command that changes the image belongs in
    // imageChangingActions(), not here.
    return QList<QAction*>{mnOpen,   mnSave,   mnExit,   mnRead,   mnWrite, mnCheck,
                           mnVWrite, mnModify, mnAWrite, mnStatus, mnClear} +
           Editor->imageChangingActions();
}

// Every control whose command may change the image, and the step its change becomes in the
// history once the command has run.
void TMainForm::recordImageChanges() {
    ImageHistory& history = Editor->history();
    // Menu item and tool button are listed separately, since each sends its own triggered signal.
    // Listing only mnOpen would leave a file opened from the tool bar unrecorded until some later
    // step.
    const std::pair<QAction*, ImageStep> actions[] = {
        {mnOpen, ImageStep::FileOpened}, {sbOpen, ImageStep::FileOpened},
        {mnClear, ImageStep::Clear},     {sbFill, ImageStep::Clear},
        {mnRead, ImageStep::ChipRead},   {sbRead, ImageStep::ChipRead},
    };
    for (const auto& [action, step] : actions) {
        // The handlers were connected in buildMenus and buildToolBar, so they run first and the
        // record sees the finished image. A command that was cancelled or changed nothing adds no
        // step.
        history.recordAfter(action, step);
    }
    const std::tuple<QWidget*, const char*, ImageStep> buttons[] = {
        {ModForm, "ReadBtn", ImageStep::ModifyRead},
        {ModForm, "WriteBtn", ImageStep::ModifyWrite},
        {AreaForm, "ReadBtn", ImageStep::RangeRead},
    };
    for (const auto& [dialog, name, step] : buttons) {
        // Connected to clicked, not pressed, because at the press the command has not run yet and
        // there would be nothing to compare.
        history.recordAfter(dialog->findChild<QPushButton*>(name), step);
    }
}

QString TMainForm::EditLockText() {
    // buildStatusBar measures the panel with this same text, so a longer wording widens the panel
    // by itself.
    return tr("編集不可");
}

QString TMainForm::statusText() const {
    // Read back from the label, where the front end's sink puts the text and startCommand removes
    // it; the editor asks for it through the callback in its links.
    return StatusPanel0->text();
}

}  // namespace pellam

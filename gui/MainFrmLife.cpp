// The main window's life: start-up sequence, first activation, size limits, dropped files,
// the About box and shutdown.
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>

#include "AboutFrm.h"
#include "GuiFrontEnd.h"
#include "ImageEditor.h"
#include "ImageHistory.h"
#include "MainFrm.h"
#include "PellamApplication.h"
#include "app/command_line.h"
#include "app/settings.h"
#include "app/window_size.h"
#include "chips/device_session.h"
#include "grid/HexGrid.h"
#include "production/ProductionView.h"

namespace pellam {

void TMainForm::FormCreate() {
    const MessageTexts texts(PellamApplication::CurrentLanguage() == Language::Japanese);
    const Selection& selection = *this;
    session_ = std::make_unique<DeviceSession>(driver_, clock_, *frontEnd_, selection, texts);
    RefreshProgrammerList();
    dataBuffer_->fill(kErasedByte);
    ChipType->setCurrentIndex(kDefaultChipRow);
    startupFileName_.clear();
    LoadSettings();
    ChipTypeChange();

    const CommandLine commandLine = ParseCommandLine(setup_.arguments);
    helpRequested_ = commandLine.helpRequested;
    if (!commandLine.fileName.empty()) {
        startupFileName_ = commandLine.fileName;
    }
    if (!startupFileName_.empty()) {
        startupFileFailure_ = loadImageFile(startupFileName_, false);
        if (!startupFileFailure_) {
            setImageFile(QString::fromStdString(startupFileName_));
        }
    }
    setAcceptDrops(true);
}

void TMainForm::LoadSettings() {
    SettingsValues current;
    current.chipRow = ChipRow();
    current.bitLenMode = SixteenBitMode() ? 1 : 0;
    current.voltageRow = VoltageRow();
    current.editLock = mnDsEdit->isChecked();
    const SettingsValues values =
        pellam::LoadSettings(setup_.settingsPath, setup_.executableFolder, current);

    startupFileName_ = values.startupFileName;
    if (values.applyChipRow) {  // an ignored DevIndex sends no bus mode of its own
        ChipType->setCurrentIndex(values.chipRow);
        ChipTypeChange();
    }
    (values.bitLenMode == 0 ? BitLen8 : BitLen16)->setChecked(true);
    Voltage->setCurrentIndex(values.voltageRow);
    mnDsEdit->setChecked(values.editLock);
    mnDsEditClick();
    // The chip type and voltage belong to the programmer they were used with, wherever the list
    // has put it; a unit not attached leaves the first one chosen.
    const int programmer = BRASKTYPE->findText(QString::fromStdString(values.programmerName));
    if (!values.programmerName.empty() && programmer >= 0) {
        BRASKTYPE->setCurrentIndex(programmer);
    }
    showVoltageInUse();
    placeWindow(values.windowPlace);
}

// Where the window was left when all of it is on a screen there, else the middle of the screen;
// never taller than the screen, so no part of it is out of reach at any scale.
void TMainForm::placeWindow(const std::optional<SettingsValues::WindowPlace>& saved) {
    const QPoint savedCorner = saved ? QPoint(saved->left, saved->top) : QPoint();
    QScreen* there = saved ? QGuiApplication::screenAt(savedCorner) : nullptr;
    QScreen* target = there ? there : QGuiApplication::primaryScreen();
    if (!target) {
        return;
    }
    const QRect available = target->availableGeometry();
    const int height =
        std::max(std::min(saved ? saved->height : kMainWindowHeight, available.height()),
                 kMainWindowMinimumHeight);
    resize(width(), height);
    QRect place(savedCorner, size());
    if (!saved || !available.contains(place)) {
        place.moveCenter(available.center());
        place.moveTopLeft(QPoint(std::max(place.left(), available.left()),
                                 std::max(place.top(), available.top())));
    }
    move(place.topLeft());
}

Result<void> TMainForm::SaveSettings() {
    SettingsValues values;
    values.chipRow = ChipRow();
    values.bitLenMode = SixteenBitMode() ? 1 : 0;
    values.voltageRow = VoltageRow();
    values.editLock = mnDsEdit->isChecked();
    values.programmerName = BRASKTYPE->currentText().toStdString();
    values.windowPlace = SettingsValues::WindowPlace{x(), y(), height()};
    return pellam::SaveSettings(setup_.settingsPath, values);
}

void TMainForm::storeSettings() {
    const Result<void> saved = SaveSettings();
    if (saved) {
        return;
    }
    const QString text = tr("設定ファイルに書き込めません。") + QLatin1Char('\n') +
                         QString::fromStdString(setup_.settingsPath) + QStringLiteral(": ") +
                         QString::fromStdString(saved.error().reason);
    // Asked to stop, or gone: nobody may be there to answer a box.
    if (stopping() || destroying_) {
        std::fprintf(stderr, "pellam: %s\n", text.toLocal8Bit().constData());
        return;
    }
    frontEnd_->ShowMessage(text.toStdString());
}

TMainForm::~TMainForm() {
    destroying_ = true;
    FormDestroy();
    // The grid, its cell editor and the Edit menu work on the image, which the members hold:
    // they go first, so a closing cell editor never commits into a freed image.
    delete Editor;
    delete Grid;
}

void TMainForm::FormDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    session_->connection.ReleaseProgrammer(false);
    storeSettings();
}

void TMainForm::stop() {
    if (!stopTimer_) {
        stopTimer_ = new QTimer(this);
        stopTimer_->setInterval(20);
        connect(stopTimer_, &QTimer::timeout, this, &TMainForm::stopStep);
        stopTimer_->start();
    }
    stopStep();
}

void TMainForm::stopStep() {
    // Again at every step: a command's next chip operation clears the flag as it starts.
    session_->cancelRequested = true;
    DismissDialogs();
    if (!commandRunning()) {
        close();
    }
}

void TMainForm::DismissDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) {
            dialog->reject();  // a message box or question answered as by Esc
        }
    }
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) {
        FormActivate();
    }
    return QMainWindow::event(event);
}

// A start-up file that did not load is told as soon as the window is up, so the box stands over
// it: a window that is never activated (no window manager, focus kept elsewhere) tells it too.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (startupFileFailure_) {
        QMetaObject::invokeMethod(
            this, [this, text = *startupFileFailure_] { frontEnd_->ShowMessage(text); },
            Qt::QueuedConnection);
        startupFileFailure_.reset();
    }
}

void TMainForm::FormActivate() {
    activated_ = true;
    applySizeLimits();
    if (helpRequested_) {
        // Shown once the activation has been handled.
        QMetaObject::invokeMethod(
            this, [this] { AboutForm->exec(); }, Qt::QueuedConnection);
    }
}

void TMainForm::mnAboutClick() {
    AboutForm->exec();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applySizeLimits();  // a new height may show or hide the grid's scroll bar
}

void TMainForm::applySizeLimits() {
    if (applyingSizeLimits_) {
        return;  // the width change below asks again
    }
    applyingSizeLimits_ = true;
    const int screenHeight = screen() ? screen()->geometry().height() : kMainWindowHeight;
    const WindowSizeLimits limits =
        MainWindowSizeLimits(activated_, Grid->hasVerticalScrollBar(), screenHeight);
    const int width = limits.width + Grid->widthBeyondDesign();
    setMinimumSize(width, limits.minimumHeight);
    setMaximumSize(width, limits.maximumHeight);
    applyingSizeLimits_ = false;
}

// The window closing ends the program: the settings are saved (and a failure told) as it closes.
void TMainForm::closeEvent(QCloseEvent* event) {
    // A running command runs inside this window's handlers.
    if (commandRunning() || (!stopping() && !closeAfterRound_ && !imageChangesSettled())) {
        event->ignore();
        return;
    }
    // A round is never cut off: its units end with their log lines and their numbers settled,
    // and the window closes once it has ended.
    if (jobView_ && jobView_->roundRunning()) {
        event->ignore();
        if (stopping() || roundStopConfirmed()) {
            closeAfterRound_ = true;
            jobView_->stopRound();
        }
        return;
    }
    QMainWindow::closeEvent(event);
    FormDestroy();
}

bool TMainForm::roundStopConfirmed() {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Pellam USB"),
                         tr("生産ラウンドの実行中です。停止して終了しますか？"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

bool TMainForm::imageChangesSettled() {
    Grid->commitEdit();  // a value still being typed is a change too
    if (Editor->history().stack().isClean()) {
        return true;
    }
    const QString name = QFileInfo(imageFileName_).fileName();
    QMessageBox question(QMessageBox::Question, QStringLiteral("Pellam USB"),
                         name.isEmpty() ? tr("バッファの変更を保存しますか？")
                                        : tr("%1 の変更を保存しますか？").arg(name),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::Cancel);
    switch (question.exec()) {
        case QMessageBox::Yes:
            return saveImage();
        case QMessageBox::No:
            return true;
        default:
            return false;  // Cancel, Esc
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (commandRunning() || jobView_ || urls.isEmpty() || !urls.first().isLocalFile()) {
        event->ignore();  // nothing changes the job while its view is open
        return;
    }
    event->acceptProposedAction();
    if (const QString name = urls.first().toLocalFile(); IsJobFile(name)) {
        QMetaObject::invokeMethod(
            this, [this, name] { openJob(name.toStdString()); }, Qt::QueuedConnection);
        return;
    }
    // Only the first file counts. A typed value counts as part of the image the file is loaded
    // over.
    Grid->commitEdit();
    const QString name = urls.first().toLocalFile();
    const std::optional<std::string> failure = loadImageFile(name.toStdString(), false);
    // What the file does not name is kept: the image is the file's only when it had no changes.
    const bool hadChanges = !Editor->history().stack().isClean();
    Editor->history().record(ImageStep::FileDropped);
    if (!failure && !hadChanges) {
        setImageFile(name);
    }
    if (failure) {
        // After the drop, so the program that dragged the file is not held by the box.
        QMetaObject::invokeMethod(
            this, [this, text = *failure] { frontEnd_->ShowMessage(text); }, Qt::QueuedConnection);
    }
}

bool TMainForm::commandRunning() const {
    return frontEnd_ && frontEnd_->commandRunning();
}

}  // namespace pellam

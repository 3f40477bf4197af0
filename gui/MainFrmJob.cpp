// The main window's production jobs: opening one in the production view, which takes the normal
// view's place and locks whatever would change the job, and saving the window's chip, image and
// voltage as a job.
#include <QFileDialog>
#include <QMessageBox>
#include <QToolBar>

#include "FileDialogs.h"
#include "GuiFrontEnd.h"
#include "MainFrm.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "data/data_file.h"
#include "data/file_io.h"
#include "data/file_names.h"
#include "grid/HexGrid.h"
#include "link/programmer_model.h"
#include "production/JobSettingsDialog.h"
#include "production/ProductionView.h"
#include "production/job_round.h"
#include "production/production_job.h"

namespace pellam {

void TMainForm::mnOpenJobClick() {
    const QString name = QFileDialog::getOpenFileName(
        this, tr("ジョブを開く"), jobFolder(), tr("ジョブ (*.pjob)"), nullptr, FileDialogOptions());
    if (!name.isEmpty()) {
        jobFolder_ = QFileInfo(name).absolutePath();
        openJob(name.toStdString());
    }
}

// The job dialogs start where a job was last opened or saved.
QString TMainForm::jobFolder() const {
    return jobFolder_.isEmpty() ? FirstFolder() : jobFolder_;
}

void TMainForm::openJob(const std::string& path) {
    if (jobView_ || commandRunning()) {
        return;
    }
    Result<OpenedJob, CodedError> opened = OpenJob(path, session_->texts);
    if (!opened) {
        frontEnd_->ShowMessage(opened.error().reason);
        return;
    }
    Grid->commitEdit();
    lastJob_ = opened->settings.request;
    lockedByJob_.clear();
    QList<QObject*> locked;
    for (QWidget* widget : guardedWidgets()) {
        locked.append(widget);
    }
    for (QAction* action : guardedActions() + QList<QAction*>{mnOpenJob, mnSaveJob}) {
        if (action != mnExit) {
            locked.append(action);
        }
    }
    for (QObject* object : locked) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            lockedByJob_.append({widget, widget->isEnabled()});
            widget->setEnabled(false);
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            lockedByJob_.append({action, action->isEnabled()});
            action->setEnabled(false);
        }
    }
    toolBarShown_ = ToolBar->isVisible();
    ToolBar->hide();  // room for the tiles
    normalView_ = takeCentralWidget();
    normalView_->hide();
    normalView_->setParent(this);  // still the window's, and no window of its own
    jobView_ = new ProductionView(std::move(opened).value(), driver_, clock_,
                                  roundImageSaveFailures_, this);
    connect(jobView_, &ProductionView::closeRequested, this, &TMainForm::closeJob);
    connect(jobView_, &ProductionView::roundFinished, this, [this] {
        if (closeAfterRound_) {
            close();
        }
    });
    setCentralWidget(jobView_);
    jobView_->show();  // now, not once the layout gets to it, so that it takes the focus
    jobView_->setFocus();
}

void TMainForm::closeJob() {
    if (!jobView_ || jobView_->roundRunning()) {
        return;
    }
    jobView_ = nullptr;
    setCentralWidget(normalView_);  // deletes the production view
    normalView_->show();
    normalView_ = nullptr;
    ToolBar->setVisible(toolBarShown_);
    for (const auto& [object, enabled] : lockedByJob_) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            widget->setEnabled(enabled);
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            action->setEnabled(enabled);
        }
    }
    lockedByJob_.clear();
    Grid->setFocus();
}

// The image is saved beside the job, in the format its extension names, and the job keeps its
// CRC-32, so a later change of the image is refused before any chip is touched.
void TMainForm::mnSaveJobClick() {
    Grid->commitEdit();
    JobSettingsDialog settings(lastJob_, ChipRow(), session_->texts, this);
    if (settings.exec() != QDialog::Accepted) {
        return;
    }
    QString name =
        QFileDialog::getSaveFileName(this, tr("ジョブとして保存"), jobFolder(),
                                     tr("ジョブ (*.pjob)"), nullptr, FileDialogOptions());
    if (name.isEmpty()) {
        return;
    }
    jobFolder_ = QFileInfo(name).absolutePath();
    if (!IsJobFile(name)) {
        name += QStringLiteral(".pjob");
    }
    const std::string path = name.toStdString();
    std::filesystem::path image = Utf8Path(path);
    image.replace_extension(".hex");
    if (std::error_code error; std::filesystem::exists(image, error) &&
                               !imageReplaceConfirmed(QString::fromStdString(Utf8Name(image)))) {
        return;
    }
    ProgramRequest job = lastJob_;
    if (job.image.empty()) {
        job.programmer = "all";  // no job opened yet: every attached unit
    }
    settings.apply(job, Utf8Name(Utf8Path(path).parent_path()));
    if (job.serial.start && job.serial.file.empty()) {  // numbers kept nowhere would start again
        std::filesystem::path serialFile = Utf8Path(path);
        serialFile.replace_extension(".serial.txt");
        job.serial.file = Utf8Name(serialFile);
    }
    const std::string_view chip = ChipAt(ChipRow()).name;
    job.chip = std::string(chip.substr(0, chip.find('(')));  // as the command line names it
    job.voltage.reset();
    if (VoltageRow() >= 0) {
        job.voltage = std::string(kSupplyVoltages[static_cast<std::size_t>(VoltageRow())].volts);
    }
    job.image = Utf8Name(image);
    const Result<void> savedImage = SaveDataFile(job.image, dataBuffer_->data(), activeSize());
    const Result<std::string> written = ReadFileContents(job.image, std::size_t{64} << 20);
    if (!savedImage || !written) {
        frontEnd_->ShowMessage(session_->texts.MessageText(kFileWriteError) + " " + job.image);
        return;
    }
    job.imageCrc = BufferCrc32(reinterpret_cast<const std::uint8_t*>(written->data()),
                               static_cast<int>(written->size()));
    if (const Result<void> saved = WriteJobFile(path, job); !saved) {
        frontEnd_->ShowMessage(session_->texts.MessageText(kFileWriteError) + " " + path + "\n" +
                               saved.error().reason);
    }
}

// The job's image beside it replaces a file of that name only when the user says so, as the save
// dialog asks for the job file itself.
bool TMainForm::imageReplaceConfirmed(const QString& image) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Pellam USB"),
                         tr("%1 は既に存在します。\n置き換えますか？").arg(image),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

}  // namespace pellam

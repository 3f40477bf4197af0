// The main window's image commands: open, save, clear, the edit lock and the address dialogs.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

#include "AreaFrm.h"
#include "GuiFrontEnd.h"
#include "ImageEditor.h"
#include "MainFrm.h"
#include "ModFrm.h"
#include "chips/device_session.h"
#include "data/data_file.h"
#include "grid/HexGrid.h"

namespace pellam {
namespace {

// The file types as the user sees them, each with the patterns the dialog filters by.
struct FileType {
    const char* description;
    const char* patterns;
};
constexpr FileType kOpenTypes[] = {
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "インテルHEXフォーマット(*HEX)"), "*.hex"},
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "バイナリデータ(*.BIN,*.DAT)"), "*.bin *.dat"},
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "全てのデータフォーマット(*.HEX,*.BIN,*.DAT)"),
     "*.bin *.dat *.hex"},
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "全てのデータ(*.*)"), "*"},
};
constexpr FileType kSaveTypes[] = {
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "インテルHEXフォーマット(*.HEX)"), "*.hex"},
    {QT_TRANSLATE_NOOP("pellam::TMainForm", "バイナリデータ(*.bin)"), "*.bin"},
};
// The extension a name typed without one gets, by the save dialog's type: the name then tells
// the format the file is written in, and read again in.
constexpr const char* kSaveSuffixes[] = {"HEX", "bin"};

QString Description(const FileType& type) {
    return TMainForm::tr(type.description);
}
constexpr int kOpenTypeAtFirst = 3;         // all data formats
constexpr QSize kFileDialogSize(720, 440);  // room for the four columns of the file list

template <std::size_t n>
QStringList NameFilters(const FileType (&types)[n]) {
    QStringList filters;
    for (const FileType& type : types) {
        filters.append(
            QStringLiteral("%1 (%2)").arg(Description(type), QString::fromUtf8(type.patterns)));
    }
    return filters;
}

// The chosen type counted from 1. The dialog names it by its description alone, since it hides
// the patterns.
template <std::size_t n>
int ChosenType(const QFileDialog& dialog, const FileType (&types)[n]) {
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = NameFilters(types);
    for (std::size_t i = 0; i < n; ++i) {
        if (chosen == filters[static_cast<qsizetype>(i)] || chosen == Description(types[i])) {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, const QStringList& filters) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    // The same dialog on every system, and one that keeps its folder, name and type.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(filters);
    // Qt sizes the file list's columns for English samples ("128.88 GB"): in another language
    // the size, type and date columns take what their texts need, the name the rest.
    if (auto* files = dialog->findChild<QTreeView*>()) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    dialog->resize(kFileDialogSize);
    return dialog;
}

// Qt gives the list of places a fixed share that cuts a longer name ("Com…"): it gets the width
// of its longest entry, in the language the dialog now speaks.
void FitPlaces(QFileDialog& dialog) {
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2) {
        return;
    }
    const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                       places->verticalScrollBar()->sizeHint().width();
    const QList<int> sizes = splitter->sizes();
    if (sizes.value(0) < needed) {
        splitter->setSizes({needed, std::max(sizes.value(0) + sizes.value(1) - needed, needed)});
    }
}

}  // namespace

void TMainForm::buildFileDialogs() {
    FOpenDlg = MakeFileDialog(this, "FOpenDlg", NameFilters(kOpenTypes));
    FOpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    // Any typed name is taken, so a missing file gets the program's own message.
    FOpenDlg->setFileMode(QFileDialog::AnyFile);
    FOpenDlg->selectNameFilter(NameFilters(kOpenTypes)[kOpenTypeAtFirst - 1]);

    FSaveDlg = MakeFileDialog(this, "FSaveDlg", NameFilters(kSaveTypes));
    FSaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    FSaveDlg->setFileMode(QFileDialog::AnyFile);
    FSaveDlg->setOption(QFileDialog::DontConfirmOverwrite);
    FSaveDlg->setDefaultSuffix(QString::fromLatin1(kSaveSuffixes[0]));
    FSaveDlg->selectFile(QStringLiteral("default.hex"));
    connect(FSaveDlg, &QFileDialog::filterSelected, this, [this] {
        FSaveDlg->setDefaultSuffix(
            QString::fromLatin1(kSaveSuffixes[ChosenType(*FSaveDlg, kSaveTypes) - 1]));
    });
}

void TMainForm::showMessage(int messageId) {
    frontEnd_->ShowMessage(session_->texts.MessageText(messageId));
}

void TMainForm::mnOpenClick() {
    FitPlaces(*FOpenDlg);
    if (FOpenDlg->exec() != QDialog::Accepted || FOpenDlg->selectedFiles().isEmpty()) {
        refreshView();
        return;
    }
    const QString name = FOpenDlg->selectedFiles().first();
    FOpenDlg->selectFile(name);  // offered again next time
    const QFileInfo file(name);
    if (!file.isFile() || !file.isReadable()) {
        showMessage(kFileReadError);  // nothing to load: the image stays as it is
        refreshView();
        return;
    }
    if (!Loaded(loadImageFile(name.toStdString(), true))) {
        showMessage(kFileReadError);
    }
}

// Read into a copy of the image (erased first for Open, as Clear would), which becomes the image
// only when the whole file loaded: a damaged file leaves the image as it was. Failures are left to
// the caller. The status line tells when the file held more than the chip, and is cleared
// otherwise so it never speaks of an earlier file.
LoadResult TMainForm::loadImageFile(const std::string& name, bool eraseFirst) {
    auto loaded = std::make_unique<DataBuffer>(*DataBuffer_);
    if (eraseFirst) {
        loaded->fill(kErasedByte);  // all of it, beyond the chip's size too
    }
    const LoadResult result = LoadDataFile(name, loaded->data(), activeSize());
    if (Loaded(result)) {
        *DataBuffer_ = *loaded;
    }
    frontEnd_->SetStatusText(result == LoadResult::ExcessLeftOut
                                 ? session_->texts.ExcessLeftOutText(activeSize())
                                 : std::string());
    refreshView();
    return result;
}

void TMainForm::mnSaveClick() {
    Grid->commitEdit();  // a value still being typed belongs to the image
    FitPlaces(*FSaveDlg);
    if (FSaveDlg->exec() != QDialog::Accepted || FSaveDlg->selectedFiles().isEmpty()) {
        refreshView();
        return;
    }
    const QString name = FSaveDlg->selectedFiles().first();
    FSaveDlg->selectFile(name);
    if (!SaveDataFile(name.toStdString(), DataBuffer_->data(), activeSize()).ok()) {
        showMessage(kFileWriteError);
    }
    refreshView();
}

void TMainForm::mnClearClick() {
    DataBuffer_->fill(kErasedByte);  // all of it, beyond the chip's size too
    refreshView();
}

// The menu item's check mark has toggled itself, or the settings have set it, before this runs.
void TMainForm::mnDsEditClick() {
    const bool locked = mnDsEdit->isChecked();
    Grid->setEditLocked(locked);
    Editor->setEditLocked(locked);
    StatusPanel2->setText(locked ? EditLockText() : QString());
}

void TMainForm::mnModifyClick() {
    ModForm->show();
    ModForm->raise();
}

void TMainForm::mnAWriteClick() {
    AreaForm->show();
    AreaForm->raise();
}

}  // namespace pellam

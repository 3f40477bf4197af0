// The main window's image commands: open, save, clear, the edit lock and the address dialogs.
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QUndoStack>
#include <algorithm>

#include "AreaFrm.h"
#include "FileDialogs.h"
#include "GuiFrontEnd.h"
#include "ImageEditor.h"
#include "ImageHistory.h"
#include "MainFrm.h"
#include "ModFrm.h"
#include "PellamApplication.h"
#include "chips/device_session.h"
#include "data/data_file.h"
#include "grid/HexGrid.h"

namespace pellam {
namespace {

QString CaptionText(TextId caption) {
    const MessageTexts texts(PellamApplication::CurrentLanguage() == Language::Japanese);
    return QString::fromStdString(texts.Text(caption));
}

QString Filter(const QString& caption, const QStringList& patterns) {
    return QStringLiteral("%1 (%2)").arg(caption, patterns.join(QLatin1Char(' ')));
}

QStringList Patterns(const ImageFormat& format) {
    QStringList patterns;
    for (const std::string_view extension : format.extensions) {
        patterns.append(QLatin1Char('*') + QString::fromUtf8(extension));
    }
    return patterns;
}

// One type for each format, then all of them together (chosen at first) and all files.
QStringList OpenFilters() {
    QStringList filters;
    QStringList all;
    for (const ImageFormat& format : ImageFormats()) {
        filters.append(Filter(CaptionText(format.openCaption), Patterns(format)));
        all.append(Patterns(format));
    }
    filters.append(Filter(
        TMainForm::tr("全てのデータフォーマット(%1)").arg(all.join(QLatin1Char(',')).toUpper()),
        all));
    filters.append(Filter(TMainForm::tr("全てのデータ(*.*)"), {QStringLiteral("*")}));
    return filters;
}

// One type for each format, with the one extension it gives a name typed without any.
QStringList SaveFilters() {
    QStringList filters;
    for (const ImageFormat& format : ImageFormats()) {
        filters.append(
            Filter(CaptionText(format.saveCaption),
                   {QStringLiteral("*.") + QString::fromUtf8(format.saveSuffix).toLower()}));
    }
    return filters;
}

// The format of the save dialog's chosen type. The dialog names it by its caption alone, since
// it hides the patterns.
const ImageFormat& ChosenFormat(const QFileDialog& dialog) {
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = SaveFilters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const ImageFormat& format = ImageFormats()[static_cast<std::size_t>(i)];
        if (chosen == filters[i] || chosen == CaptionText(format.saveCaption)) {
            return format;
        }
    }
    return ImageFormats().front();
}

constexpr QSize kFileDialogSize(720, 440);  // room for the four columns of the file list

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, const QStringList& filters) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    // One dialog object for each command, so that it keeps its folder, name and type.
    dialog->setOptions(FileDialogOptions() | QFileDialog::HideNameFilterDetails);
    dialog->setDirectory(FirstFolder());
    dialog->setNameFilters(filters);
    // Qt's own dialog sizes the file list's columns for English samples ("128.88 GB"): in another
    // language the size, type and date columns take what their texts need, the name the rest.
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
    const QStringList openFilters = OpenFilters();
    FOpenDlg = MakeFileDialog(this, "FOpenDlg", openFilters);
    // Our own titles: the system's dialog would otherwise take the program's name.
    FOpenDlg->setWindowTitle(tr("開く"));
    FOpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    // Any typed name is taken, so a missing file gets the program's own message.
    FOpenDlg->setFileMode(QFileDialog::AnyFile);
    FOpenDlg->selectNameFilter(openFilters[static_cast<qsizetype>(ImageFormats().size())]);

    FSaveDlg = MakeFileDialog(this, "FSaveDlg", SaveFilters());
    FSaveDlg->setWindowTitle(tr("名前を付けて保存"));
    FSaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    FSaveDlg->setFileMode(QFileDialog::AnyFile);
    // The chosen type gives a name typed without extension its extension: the name then tells
    // the format the file is written in, and read again in. The dialog adds it before it asks
    // whether an existing file is to be replaced, so it asks about the name that is written.
    FSaveDlg->setDefaultSuffix(QString::fromUtf8(ImageFormats().front().saveSuffix));
    FSaveDlg->selectFile(QStringLiteral("default.hex"));
    connect(FSaveDlg, &QFileDialog::filterSelected, this, [this] {
        FSaveDlg->setDefaultSuffix(QString::fromUtf8(ChosenFormat(*FSaveDlg).saveSuffix));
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
    // A missing or unreadable file is told like a damaged one, and the image stays as it is.
    if (const auto failure = loadImageFile(name.toStdString(), true)) {
        frontEnd_->ShowMessage(*failure);
        return;
    }
    Editor->history().record(ImageStep::FileOpened);
    setImageFile(name);
}

void TMainForm::setImageFile(const QString& name) {
    imageFileName_ = QFileInfo(name).absoluteFilePath();
    Editor->history().stack().setClean();
    // Save offers the file, in the type its name gives.
    const auto formats = ImageFormats();
    const ImageFormat& format = FormatOfName(name.toStdString());
    const auto position = std::find_if(formats.begin(), formats.end(),
                                       [&](const ImageFormat& f) { return f.name == format.name; });
    if (position != formats.end()) {
        FSaveDlg->selectNameFilter(SaveFilters()[position - formats.begin()]);
        FSaveDlg->setDefaultSuffix(QString::fromUtf8(format.saveSuffix));
    }
    FSaveDlg->selectFile(imageFileName_);
    showImageTitle();
}

// The file's name and, while the image has changes not saved, a mark ("image.hex* - Pellam USB").
void TMainForm::showImageTitle() {
    const QString name = QFileInfo(imageFileName_).fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Pellam USB[*]")
                                  : name + QStringLiteral("[*] - Pellam USB"));
}

// Read into a copy of the image (erased first for Open, as Clear would), which becomes the image
// only when the whole file loaded: a damaged file leaves the image as it was. Failures are left to
// the caller to show. The status line tells when the file held more than the chip, and is cleared
// otherwise so it never speaks of an earlier file.
std::optional<std::string> TMainForm::loadImageFile(const std::string& name, bool eraseFirst) {
    auto loaded = std::make_unique<DataBuffer>(*dataBuffer_);
    if (eraseFirst) {
        loaded->fill(kErasedByte);  // all of it, beyond the chip's size too
    }
    const LoadResult result = LoadDataFile(name, loaded->data(), activeSize());
    if (result) {
        *dataBuffer_ = *loaded;
    }
    frontEnd_->SetStatusText(result && *result == LoadedImage::ExcessLeftOut
                                 ? session_->texts.ExcessLeftOutText(activeSize())
                                 : std::string());
    refreshView();
    if (result) {
        return std::nullopt;
    }
    return FileReadErrorText(name, result.error(), session_->texts, ReadAsAdvice::Extension);
}

void TMainForm::mnSaveClick() {
    saveImage();
}

bool TMainForm::saveImage() {
    Grid->commitEdit();  // a value still being typed belongs to the image
    FitPlaces(*FSaveDlg);
    if (FSaveDlg->exec() != QDialog::Accepted || FSaveDlg->selectedFiles().isEmpty()) {
        refreshView();
        return false;
    }
    const QString name = FSaveDlg->selectedFiles().first();
    FSaveDlg->selectFile(name);
    const bool saved = SaveDataFile(name.toStdString(), dataBuffer_->data(), activeSize()).ok();
    if (saved) {
        setImageFile(name);
    } else {
        showMessage(kFileWriteError);
    }
    refreshView();
    return saved;
}

void TMainForm::mnClearClick() {
    dataBuffer_->fill(kErasedByte);  // all of it, beyond the chip's size too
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

/*
 * Chooses the file dialog options by platform at compile time, and a first folder that falls back
 * to the home folder when Documents is unknown or missing.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QStandardPaths>

namespace pellam {

QFileDialog::Options FileDialogOptions() {
#ifdef Q_OS_WIN
    return {};
#else
    return QFileDialog::DontUseNativeDialog;
#endif
}

QString FirstFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace pellam

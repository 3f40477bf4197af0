#pragma once
// What every file dialog of the window shares.
#include <QFileDialog>
#include <QString>

namespace pellam {

// The system's own dialog on Windows (Explorer's places, recent folders, network), where Qt's
// would show little more than "My Computer"; Qt's elsewhere, as the window has always had.
QFileDialog::Options FileDialogOptions();

// Where a dialog starts when nothing was chosen before: Documents, never the program's folder,
// which an installed copy cannot write into.
QString FirstFolder();

}  // namespace pellam

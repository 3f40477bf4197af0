// The push buttons of the dialogs that start a device command.
#pragma once

#include <QPushButton>

namespace pellam {

// A button that Enter never presses: Qt would make a dialog's first push button, or the last one
// clicked, its default, and a stray Enter in a field would then start a device exchange.
QPushButton* CommandButton(const QString& caption, const char* name, QWidget* parent);

}  // namespace pellam

/*
 * Makes a named push button whose autoDefault is off, whatever dialog it sits in.
 */
#include "CommandButton.h"

namespace pellam {

QPushButton* CommandButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace pellam

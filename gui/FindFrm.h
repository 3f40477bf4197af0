// The find dialog: hex bytes or text, searched onwards or backwards from the selection. Shown
// without blocking the main window; F3 and Shift+F3 search again with what it holds.
#pragma once

#include <QDialog>

#include "data/byte_search.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pellam {

class TFindForm : public QDialog {
    Q_OBJECT

public:
    enum Mode { HexBytes = 0, Text = 1 };

    explicit TFindForm(QWidget* parent = nullptr);

    QLineEdit* FindText;
    QComboBox* FindMode;
    QPushButton* NextBtn;
    QPushButton* PrevBtn;
    QPushButton* CloseBtn;

signals:
    void searchRequested(SearchDirection direction);
};

}  // namespace pellam

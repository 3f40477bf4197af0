// The area access dialog: reads, writes or compares one range of the chip, given as start and
// end or as start and length. Shown without blocking the main window.
#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace pellam {

class TAreaForm : public QDialog {
    Q_OBJECT

public:
    explicit TAreaForm(QWidget* parent = nullptr);

private:
    QLineEdit* StartAdr;
    QLineEdit* EndAdr;
    QLineEdit* AdrLength;
    QButtonGroup* AdrMode;  // 0: start to end, 1: start and length
    QPushButton* ReadBtn;
    QPushButton* WriteBtn;
    QPushButton* CmpBtn;
    QPushButton* CloseBtn;
};

}  // namespace pellam

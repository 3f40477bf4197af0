// The fill dialog: a range given as start and length, in hex, and the byte to fill it with.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace pellam {

class TFillForm : public QDialog {
    Q_OBJECT

public:
    explicit TFillForm(QWidget* parent = nullptr);

    // Offers the range (the selection) in the chip's address width.
    void offerRange(int start, int length, int chipSize);

    QLineEdit* StartAdr;
    QLineEdit* AdrLength;
    QLineEdit* FillValue;
    QDialogButtonBox* Buttons;
};

}  // namespace pellam

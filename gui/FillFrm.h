// The fill dialog: a range given as start and length, in hex, and the byte to fill it with.
#pragma once

#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QLineEdit;

namespace pellam {

class TFillForm : public QDialog {
    Q_OBJECT

public:
    explicit TFillForm(QWidget* parent = nullptr);

    // Offers the range (the selection) in the chip's address width.
    void offerRange(int start, int length, int chipSize);
    // Asked when OK is pressed: false keeps the dialog open with what was typed, for correcting.
    void setCheck(std::function<bool()> check);

    void done(int result) override;

    QLineEdit* StartAdr;
    QLineEdit* AdrLength;
    QLineEdit* FillValue;
    QDialogButtonBox* Buttons;

private:
    std::function<bool()> check_;
};

}  // namespace pellam

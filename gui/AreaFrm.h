// The area access dialog: reads, writes or compares one range of the chip, given as start and
// end or as start and length. Shown without blocking the main window.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "data/data_buffer.h"
#include "dialogs/address_range.h"

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace pellam {

class DeviceSession;
class Selection;
class UserInterface;

// What the dialog works on: the main window's programmers, image and choices, where it shows a
// refused range, and how a value still being typed into the grid reaches the image.
struct AreaFormLinks {
    DeviceSession& session;
    DataBuffer& buffer;
    const Selection& selection;
    UserInterface& ui;
    std::function<void()> commitGridEdit;
};

class TAreaForm : public QDialog {
    Q_OBJECT

public:
    explicit TAreaForm(AreaFormLinks links, QWidget* parent = nullptr);

    // The three fields return to the whole chip of the chosen type; the mode stays.
    void ApplyChipType();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGridLayout* buildAddressFields();
    QGroupBox* buildModeGroup();
    QHBoxLayout* buildButtons();
    void AdrModeClick(int item);
    void EndAdrExit();
    void AdrLengthExit();
    void ReadBtnClick();
    void WriteBtnClick();
    void CmpBtnClick();

    int chipSize() const;
    // The range of the fields, or nothing after a message saying why it was refused.
    std::optional<AreaRange> CheckedRange();

    AreaFormLinks links_;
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

// The special functions dialog of the SPI chips: the status register bit by bit, sector and chip
// erase, and the device identifier of the two largest parts. Shown modally.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "chips/special_functions.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace pellam {

class DeviceSession;

class TStatusForm : public QDialog, private SpecialFunctionsView {
    Q_OBJECT

public:
    TStatusForm(DeviceSession& session, const Selection& selection, Clock& clock,
                QWidget* parent = nullptr);

    // The chip type changed in the main window: the erase group follows it.
    void ChipTypeChange();
    std::uint8_t HeldStatus() const { return functions_.HeldStatus(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* buildRegisterGroup();
    QLabel* buildBitPanel(int bit, QWidget* parent);
    QGroupBox* buildEraseGroup();
    void setTabOrderAsTheEyeGoes();
    void FormCreate();
    void FormActivate();
    void ReadBtnClick();
    void WriteBtnClick();
    void SBit7Click(int bit);
    void SectErBtnClick();
    void ChipErBtnClick();
    void RdIDBtnClick();

    // SpecialFunctionsView: painted at once, since an erase waits without letting events run.
    void ShowStatusBits(std::uint8_t status) override;
    void SetStatusLine(const std::string& text) override;

    const Selection& selection_;
    SpecialFunctions functions_;

    QPushButton* OkBtn;
    std::array<QLabel*, 8> SBit{};  // SBit[i] shows bit i: SBit[7] is "SRWD", SBit[0] "WIP"
    QPushButton* WriteBtn;
    QPushButton* ReadBtn;
    QGroupBox* GrSectER;
    QComboBox* cbSect;
    QPushButton* SectErBtn;
    QPushButton* ChipErBtn;
    QPushButton* RdIDBtn;
    QStatusBar* StatusBar1;
};

}  // namespace pellam

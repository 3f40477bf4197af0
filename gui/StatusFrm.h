// The special functions dialog of the SPI chips: the status register bit by bit, sector and chip
// erase, and the device identifier of the two largest parts. Shown modally.
#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace pellam {

class TStatusForm : public QDialog {
    Q_OBJECT

public:
    explicit TStatusForm(QWidget* parent = nullptr);

private:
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

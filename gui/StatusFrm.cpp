#include "StatusFrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pellam {
namespace {

constexpr std::array<const char*, 8> kBitNames{"SRWD", "UV",  "X",   "INC",
                                               "BP1",  "BP0", "WEL", "WIP"};

// Bits the user may toggle by a click show on white.
bool TogglableBit(int bit) {
    return bit == 7 || bit == 3 || bit == 2;
}

}  // namespace

TStatusForm::TStatusForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("特殊機能設定"));
    QFont font;
    font.setFamilies({"MS PGothic", "Noto Sans CJK JP"});
    font.setPixelSize(12);
    setFont(font);

    auto* okBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    OkBtn = okBox->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    connect(okBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* GroupBox1 = new QGroupBox(QStringLiteral("ステータスレジスタ"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* bits = new QGridLayout;
    for (int column = 0; column < 8; ++column) {
        const int bit = 7 - column;  // bit 7 at the left
        auto* label =
            new QLabel(QString::fromLatin1(kBitNames[static_cast<std::size_t>(column)]), GroupBox1);
        label->setObjectName(QStringLiteral("Label%1").arg(column + 1));
        label->setAlignment(Qt::AlignCenter);
        auto* panel = new QLabel(QStringLiteral("-"), GroupBox1);
        panel->setObjectName(QStringLiteral("SBit%1").arg(bit));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedSize(25, 25);
        if (TogglableBit(bit)) {
            panel->setAutoFillBackground(true);
            QPalette colours = panel->palette();
            colours.setColor(QPalette::Window, Qt::white);
            panel->setPalette(colours);
        }
        SBit[static_cast<std::size_t>(bit)] = panel;
        bits->addWidget(label, 0, column, Qt::AlignCenter);
        bits->addWidget(panel, 1, column, Qt::AlignCenter);
    }
    WriteBtn = new QPushButton(QStringLiteral("&Write"), GroupBox1);
    WriteBtn->setObjectName("WriteBtn");
    ReadBtn = new QPushButton(QStringLiteral("&Read"), GroupBox1);
    ReadBtn->setObjectName("ReadBtn");
    auto* registerButtons = new QHBoxLayout;
    registerButtons->addStretch();
    registerButtons->addWidget(WriteBtn);
    registerButtons->addWidget(ReadBtn);
    auto* registerLayout = new QVBoxLayout(GroupBox1);
    registerLayout->addLayout(bits);
    registerLayout->addLayout(registerButtons);

    GrSectER = new QGroupBox(QStringLiteral("セクタ＆チップイレーズ"), this);
    GrSectER->setObjectName("GrSectER");
    GrSectER->setEnabled(false);  // only the two largest parts erase and identify
    auto* Label9 = new QLabel(QStringLiteral("セクタ"), GrSectER);
    Label9->setObjectName("Label9");
    cbSect = new QComboBox(GrSectER);
    cbSect->setObjectName("cbSect");
    cbSect->addItems({QStringLiteral("セクタ１"), QStringLiteral("セクタ２"),
                      QStringLiteral("セクタ３"), QStringLiteral("セクタ４")});
    cbSect->setCurrentIndex(0);
    SectErBtn = new QPushButton(QStringLiteral("セクタ消去"), GrSectER);
    SectErBtn->setObjectName("SectErBtn");
    ChipErBtn = new QPushButton(QStringLiteral("チップ消去"), GrSectER);
    ChipErBtn->setObjectName("ChipErBtn");
    RdIDBtn = new QPushButton(QStringLiteral("デバイスID"), GrSectER);
    RdIDBtn->setObjectName("RdIDBtn");
    auto* eraseLayout = new QHBoxLayout(GrSectER);
    eraseLayout->addWidget(Label9);
    eraseLayout->addWidget(cbSect);
    eraseLayout->addWidget(SectErBtn);
    eraseLayout->addWidget(ChipErBtn);
    eraseLayout->addWidget(RdIDBtn);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(okBox);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top);
    layout->addWidget(GroupBox1);
    layout->addWidget(GrSectER);
    layout->addWidget(StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace pellam

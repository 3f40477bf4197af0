#include "AreaFrm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pellam {

TAreaForm::TAreaForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("領域を指定したアクセス"));
    QFont font;
    font.setFamilies({"MS PGothic", "Noto Sans CJK JP"});
    font.setPixelSize(12);
    setFont(font);

    auto* Label1 = new QLabel(QStringLiteral("開始アドレス(hex)"), this);
    Label1->setObjectName("Label1");
    StartAdr = new QLineEdit(QStringLiteral("000"), this);
    StartAdr->setObjectName("StartAdr");
    auto* Label2 = new QLabel(QStringLiteral("終了アドレス(hex)"), this);
    Label2->setObjectName("Label2");
    EndAdr = new QLineEdit(QStringLiteral("0FF"), this);
    EndAdr->setObjectName("EndAdr");
    auto* Label3 = new QLabel(QStringLiteral("長さ(hex)"), this);
    Label3->setObjectName("Label3");
    AdrLength = new QLineEdit(QStringLiteral("100"), this);
    AdrLength->setObjectName("AdrLength");
    AdrLength->setEnabled(false);  // mode 0 edits the end, not the length

    auto* modeBox = new QGroupBox(QStringLiteral("アドレス指定方法"), this);
    modeBox->setObjectName("AdrMode");
    auto* startToEnd =
        new QRadioButton(QStringLiteral("開始アドレスから終了アドレスまで"), modeBox);
    auto* startAndLength =
        new QRadioButton(QStringLiteral("開始アドレスから長さで指定されたバイト数"), modeBox);
    startToEnd->setChecked(true);
    AdrMode = new QButtonGroup(this);
    AdrMode->addButton(startToEnd, 0);
    AdrMode->addButton(startAndLength, 1);
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeLayout->addWidget(startToEnd);
    modeLayout->addWidget(startAndLength);

    ReadBtn = new QPushButton(QStringLiteral("読み出し(&R)"), this);
    ReadBtn->setObjectName("ReadBtn");
    WriteBtn = new QPushButton(QStringLiteral("書き込み(&W)"), this);
    WriteBtn->setObjectName("WriteBtn");
    CmpBtn = new QPushButton(QStringLiteral("比較(&C)"), this);
    CmpBtn->setObjectName("CmpBtn");
    CloseBtn = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    CloseBtn->setObjectName("CloseBtn");
    // Only hidden: the fields keep their texts for the next opening.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(StartAdr, 1, 0);
    fields->addWidget(Label2, 0, 1);
    fields->addWidget(EndAdr, 1, 1);
    fields->addWidget(Label3, 0, 2);
    fields->addWidget(AdrLength, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ReadBtn, WriteBtn, CmpBtn, CloseBtn}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(fields);
    layout->addWidget(modeBox);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace pellam

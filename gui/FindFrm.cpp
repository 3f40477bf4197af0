/*
 * Holds the search text and its mode, and passes the wanted direction on through searchRequested;
 * the search itself is done by whoever is connected to that signal. Neither search button closes
 * the dialog, so a search can be repeated from it.
 */
#include "FindFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellam {

TFindForm::TFindForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("FindForm");
    setWindowTitle(tr("検索"));

    auto* label = new QLabel(tr("検索するデータ(&D)"), this);
    FindText = new QLineEdit(this);
    FindText->setObjectName("FindText");
    label->setBuddy(FindText);
    FindMode = new QComboBox(this);
    FindMode->setObjectName("FindMode");
    // The order of the items must follow the Mode enum, because the current index is compared with
    // it: 0 is HexBytes, 1 is Text.
    FindMode->addItem(tr("16進数 (A5 5A)"));
    FindMode->addItem(tr("テキスト (ASCII・シフトJIS)"));
    NextBtn = new QPushButton(tr("次を検索(&N)"), this);
    NextBtn->setObjectName("NextBtn");
    // Enter in the text field searches onwards.
    NextBtn->setDefault(true);
    PrevBtn = new QPushButton(tr("前を検索(&P)"), this);
    PrevBtn->setObjectName("PrevBtn");
    CloseBtn = new QPushButton(tr("閉じる(&C)"), this);
    CloseBtn->setObjectName("CloseBtn");

    connect(NextBtn, &QPushButton::clicked, this,
            [this] { emit searchRequested(SearchDirection::Forward); });
    connect(PrevBtn, &QPushButton::clicked, this,
            [this] { emit searchRequested(SearchDirection::Backward); });
    // Closing only hides the dialog, so its text and mode remain for the next search.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NextBtn);
    buttons->addWidget(PrevBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FindText);
    layout->addWidget(FindMode);
    layout->addLayout(buttons);
}

}  // namespace pellam

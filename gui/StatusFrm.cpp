/*
 * Shows a chip's status register as eight panels and offers buttons to read and write it, erase a
 * sector or the chip, and read the identifier. The handlers do no chip work themselves: they pass
 * the chip at the selected row to functions_, which is given the dialog itself at construction.
 * ShowStatusBits and SetStatusLine put results on screen. ChipTypeChange fits the erase group to
 * the chip, and each opening starts a register read once the dialog is visible.
 */
#include "StatusFrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CommandButton.h"
#include "FormFont.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"

namespace pellam {
namespace {

// Listed from bit 7 down, so the name of a bit stands at index 7 - bit: WEL, bit 1, is at index 6.
constexpr std::array<const char*, 8> kBitNames{"SRWD", "UV",  "X",   "INC",
                                               "BP1",  "BP0", "WEL", "WIP"};

}  // namespace

// functions_ receives the dialog before any widget exists, so nothing may be displayed through it
// until the body has run. The two group builders create the buttons and panels, and have to come
// before the tab order, the connections and FormCreate, which use them.
TStatusForm::TStatusForm(DeviceSession& session, const Selection& selection, Clock& clock,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      selection_(selection),
      functions_(session.connection, session.commands, clock, *this) {
    setWindowTitle(tr("特殊機能設定"));
    setFont(FormFont());

    auto* okBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    OkBtn = okBox->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    connect(okBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(okBox);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top);
    layout->addWidget(buildRegisterGroup());
    layout->addWidget(buildEraseGroup());
    layout->addWidget(StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrderAsTheEyeGoes();

    connect(ReadBtn, &QPushButton::clicked, this, &TStatusForm::ReadBtnClick);
    connect(WriteBtn, &QPushButton::clicked, this, &TStatusForm::WriteBtnClick);
    connect(SectErBtn, &QPushButton::clicked, this, &TStatusForm::SectErBtnClick);
    connect(ChipErBtn, &QPushButton::clicked, this, &TStatusForm::ChipErBtnClick);
    connect(RdIDBtn, &QPushButton::clicked, this, &TStatusForm::RdIDBtnClick);
    FormCreate();
}

// The eight bits, bit 7 at the left, each named above its panel; then Write and Read.
QGroupBox* TStatusForm::buildRegisterGroup() {
    auto* GroupBox1 = new QGroupBox(tr("ステータスレジスタ"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* bits = new QGridLayout;
    for (int column = 0; column < 8; ++column) {
        const int bit = 7 - column;
        auto* label =
            new QLabel(QString::fromLatin1(kBitNames[static_cast<std::size_t>(column)]), GroupBox1);
        label->setObjectName(QStringLiteral("Label%1").arg(column + 1));
        label->setAlignment(Qt::AlignCenter);
        // Stored by bit number but placed by column: column 4, BP1, becomes SBit[3]. The event
        // filter and ShowStatusBits rely on the index being the bit.
        SBit[static_cast<std::size_t>(bit)] = buildBitPanel(bit, GroupBox1);
        bits->addWidget(label, 0, column, Qt::AlignCenter);
        bits->addWidget(SBit[static_cast<std::size_t>(bit)], 1, column, Qt::AlignCenter);
    }
    WriteBtn = CommandButton(tr("&Write"), "WriteBtn", GroupBox1);
    ReadBtn = CommandButton(tr("&Read"), "ReadBtn", GroupBox1);
    auto* registerButtons = new QHBoxLayout;
    registerButtons->addStretch();
    registerButtons->addWidget(WriteBtn);
    registerButtons->addWidget(ReadBtn);
    auto* registerLayout = new QVBoxLayout(GroupBox1);
    registerLayout->addLayout(bits);
    registerLayout->addLayout(registerButtons);
    return GroupBox1;
}

// A sunken panel with the bit's value; a bit the user may set is white, and Tab and Space reach
// it as they reach a check box.
QLabel* TStatusForm::buildBitPanel(int bit, QWidget* parent) {
    auto* panel = new QLabel(QStringLiteral("-"), parent);
    panel->setObjectName(QStringLiteral("SBit%1").arg(bit));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedSize(25, 25);
    if (IsTogglableStatusBit(bit)) {
        // A label leaves its background to the parent unless told to fill it; the white set below
        // would not show.
        panel->setAutoFillBackground(true);
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, Qt::white);
        panel->setPalette(colours);
        panel->setFocusPolicy(Qt::StrongFocus);
        // The panel's text is just a digit, so a screen reader needs the bit's name from here.
        panel->setAccessibleName(QString::fromLatin1(kBitNames[static_cast<std::size_t>(7 - bit)]));
        panel->installEventFilter(this);
    }
    return panel;
}

// Sector choice, the two erases and the identifier: only the two largest parts have them.
QGroupBox* TStatusForm::buildEraseGroup() {
    GrSectER = new QGroupBox(tr("セクタ＆チップイレーズ"), this);
    GrSectER->setObjectName("GrSectER");
    // Stays disabled until ChipTypeChange, run at the end of the constructor, has looked at the
    // chip.
    GrSectER->setEnabled(false);
    auto* Label9 = new QLabel(tr("セクタ"), GrSectER);
    Label9->setObjectName("Label9");
    cbSect = new QComboBox(GrSectER);
    cbSect->setObjectName("cbSect");
    cbSect->addItems({tr("セクタ１"), tr("セクタ２"), tr("セクタ３"), tr("セクタ４")});
    cbSect->setCurrentIndex(0);
    SectErBtn = CommandButton(tr("セクタ消去"), "SectErBtn", GrSectER);
    ChipErBtn = CommandButton(tr("チップ消去"), "ChipErBtn", GrSectER);
    RdIDBtn = CommandButton(tr("デバイスID"), "RdIDBtn", GrSectER);
    auto* eraseLayout = new QHBoxLayout(GrSectER);
    eraseLayout->addWidget(Label9);
    eraseLayout->addWidget(cbSect);
    eraseLayout->addWidget(SectErBtn);
    eraseLayout->addWidget(ChipErBtn);
    eraseLayout->addWidget(RdIDBtn);
    return GrSectER;
}

// The OK button at the top, the bits from the left, then the buttons under them and the erase
// group.
void TStatusForm::setTabOrderAsTheEyeGoes() {
    QWidget* order[] = {OkBtn,   SBit[7], SBit[3],   SBit[2],   WriteBtn,
                        ReadBtn, cbSect,  SectErBtn, ChipErBtn, RdIDBtn};
    // setTabOrder links one pair at a time, so the chain is built from the front, each widget
    // following the one placed before it. A further focusable panel needs a place in the list too.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TStatusForm::FormCreate() {
    cbSect->setCurrentIndex(0);
    ChipTypeChange();
}

void TStatusForm::ChipTypeChange() {
    const int row = selection_.ChipRow();
    GrSectER->setEnabled(ChipAt(row).hasEraseAndIdentifier);
    // Only the sectors inside the chip can be chosen.
    const int sectors = SectorCount(ChipAt(row));
    // A combo box uses a QStandardItemModel unless given another model; the cast relies on that.
    // The loop also needs an item for each of the kEraseSectorChoices, as item() returns null past
    // the end.
    auto* items = qobject_cast<QStandardItemModel*>(cbSect->model());
    for (int sector = 0; sector < kEraseSectorChoices; ++sector) {
        // A count of 0 rules nothing out and leaves every choice enabled. With 2 sectors, items 0
        // and 1 are enabled and the later ones disabled.
        items->item(sector)->setEnabled(sectors == 0 || sector < sectors);
    }
    // Disabling an item does not deselect it, and SectErBtnClick passes on the current index
    // whatever its state.
    if (sectors > 0 && cbSect->currentIndex() >= sectors) {
        cbSect->setCurrentIndex(0);
    }
}

// Each opening reads the register once, after the dialog is on screen.
void TStatusForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer fires from the event loop, after this handler has returned. The dialog may be
    // closed by then, hence the visibility check; with this as context, the call is dropped if the
    // dialog is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            FormActivate();
        }
    });
}

void TStatusForm::FormActivate() {
    ReadBtnClick();
}

// The togglable bits answer a left click, and Space once Tab has brought the focus to them; the
// focused one shows a plain frame instead of its sunken one.
bool TStatusForm::eventFilter(QObject* watched, QEvent* event) {
    // The position in SBit is the bit number. Only togglable panels have this filter installed, so
    // a match needs no further check before toggling.
    const auto found = std::find(SBit.begin(), SBit.end(), watched);
    if (found == SBit.end()) {
        return QDialog::eventFilter(watched, event);
    }
    const auto bit = static_cast<int>(found - SBit.begin());
    QLabel& panel = **found;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                panel.setFocus(Qt::MouseFocusReason);
                SBit7Click(bit);
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                SBit7Click(bit);
                return true;
            }
            break;
        // The focus has already moved when either event arrives, so hasFocus() gives the new state
        // for both. The event then goes on to the label as usual.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            panel.setFrameStyle(panel.hasFocus() ? QFrame::Box | QFrame::Plain
                                                 : QFrame::Panel | QFrame::Sunken);
            panel.setLineWidth(panel.hasFocus() ? 2 : 1);
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TStatusForm::ReadBtnClick() {
    functions_.ReadStatus(ChipAt(selection_.ChipRow()));
}

void TStatusForm::WriteBtnClick() {
    functions_.WriteStatus(ChipAt(selection_.ChipRow()));
}

// Serves every togglable bit, not just bit 7: a click on BP0 arrives with 2.
void TStatusForm::SBit7Click(int bit) {
    functions_.ToggleStatusBit(bit);
}

void TStatusForm::SectErBtnClick() {
    // The index counts from 0, so the first entry in the list is passed as sector 0.
    functions_.EraseSector(ChipAt(selection_.ChipRow()), cbSect->currentIndex());
}

void TStatusForm::ChipErBtnClick() {
    functions_.EraseChip(ChipAt(selection_.ChipRow()));
}

void TStatusForm::RdIDBtnClick() {
    functions_.ReadIdentifier(ChipAt(selection_.ChipRow()));
}

void TStatusForm::ShowStatusBits(std::uint8_t status) {
    // Status 0x0C, binary 00001100, puts 1 in SBit[3] and SBit[2], the BP1 and BP0 panels, and 0
    // in the other six.
    for (int bit = 0; bit < 8; ++bit) {
        QLabel* panel = SBit[static_cast<std::size_t>(bit)];
        panel->setText((status >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
        // Draws at once; a plain update would wait for the event loop, which does not run while a
        // chip operation holds this thread.
        panel->repaint();
    }
}

void TStatusForm::SetStatusLine(const std::string& text) {
    // The core gives the texts in the window's language.
    StatusBar1->showMessage(QString::fromStdString(text));
    // Drawn at once for the same reason as the bit panels.
    StatusBar1->repaint();
}

}  // namespace pellam

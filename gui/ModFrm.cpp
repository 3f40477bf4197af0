#include "ModFrm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CommandButton.h"
#include "FormFont.h"
#include "catalogue/catalogue.h"
#include "dialogs/address_range.h"

namespace pellam {
namespace {

// The character code a key press would type, or -1 for keys that type nothing of their own:
// navigation, Delete and shortcuts keep working as in any edit. Anything beyond one byte is no
// hex digit and is refused like codes 128 to 255.
int TypedKey(const QKeyEvent& event) {
    const QString typed = event.text();
    if (typed.isEmpty() || event.key() == Qt::Key_Delete ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return -1;
    }
    return typed.size() == 1 ? std::min<int>(typed.at(0).unicode(), 0xFF) : 0xFF;
}

// Lets the filtered key reach the edit; true when the event is handled here.
bool TypeFiltered(QLineEdit& edit, int key, int filtered) {
    if (filtered == 0) {
        return true;  // dropped
    }
    if (filtered != key) {
        edit.insert(QString(QChar(filtered)));  // the upper-cased form replaces the typed one
        return true;
    }
    return false;
}

}  // namespace

TModForm::TModForm(ModifyTarget target, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      target_(target) {
    setWindowTitle(tr("データモディファイ"));
    setFont(FormFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    addFields(*layout);
    layout->addSpacing(4);
    layout->addLayout(buildButtons());

    FormCreate();
}

// The address, the value read and the value to write, one under another under their labels.
void TModForm::addFields(QVBoxLayout& layout) {
    auto* Label1 = new QLabel(tr("バイトアドレス（hex)"), this);
    Label1->setObjectName("Label1");
    AdrEdit = new QLineEdit(QStringLiteral("000000"), this);
    AdrEdit->setObjectName("AdrEdit");
    auto* Label2 = new QLabel(tr("読み込みデータ（hex)"), this);
    Label2->setObjectName("Label2");
    ReadPanel = new QLabel(QStringLiteral("0000"), this);
    ReadPanel->setObjectName("ReadPanel");
    ReadPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ReadPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* Label6 = new QLabel(tr("書き込みデータ（hex)"), this);
    Label6->setObjectName("Label6");
    WriteEdit = new QLineEdit(QStringLiteral("0000"), this);
    WriteEdit->setObjectName("WriteEdit");
    // Both filters work on single-byte codes: composed input would pass them by.
    for (QLineEdit* edit : {AdrEdit, WriteEdit}) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->installEventFilter(this);
    }
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(AdrEdit),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(ReadPanel),
                             static_cast<QWidget*>(Label6), static_cast<QWidget*>(WriteEdit)}) {
        layout.addWidget(control);
    }
}

QHBoxLayout* TModForm::buildButtons() {
    ReadBtn = CommandButton(tr("読み込み(&R)"), "ReadBtn", this);
    WriteBtn = CommandButton(tr("書き込み(&W)"), "WriteBtn", this);
    CloseBtn = CommandButton(tr("閉じる(&C)"), "CloseBtn", this);
    // A value field without a hex digit holds nothing to write.
    connect(WriteEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        WriteBtn->setEnabled(ParseHexNumber(text.toStdString()).has_value());
    });
    connect(ReadBtn, &QPushButton::clicked, this, &TModForm::ReadBtnClick);
    connect(WriteBtn, &QPushButton::clicked, this, &TModForm::WriteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TModForm::CloseBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadBtn);
    buttons->addWidget(WriteBtn);
    buttons->addWidget(CloseBtn);
    return buttons;
}

void TModForm::FormCreate() {
    ApplyChipType();
}

void TModForm::ApplyChipType() {
    const int size = ChipAt(chipRow()).size;
    AdrEdit->setText(QString::fromStdString(AddressFormat(0, size)));
}

bool TModForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        const QWidget* next = QApplication::activeWindow();
        leftForModal_ = next && next->isModal();
    } else if (event->type() == QEvent::WindowActivate) {
        if (!leftForModal_) {
            FormActivate();
        }
        leftForModal_ = false;
    }
    return QDialog::event(event);
}

void TModForm::FormActivate() {
    const int row = chipRow();
    const QString zero = QString::fromStdString(ValueText(0, row));
    ReadPanel->setText(zero);
    WriteEdit->setMaxLength(ValueDigits(row));  // a pasted value cannot outgrow the unit either
    WriteEdit->setText(zero);
}

bool TModForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto& keyEvent = *static_cast<QKeyEvent*>(event);
        if (watched == AdrEdit) {
            return AdrEditKeyPress(keyEvent);
        }
        if (watched == WriteEdit) {
            return WriteEditKeyPress(keyEvent);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TModForm::AdrEditKeyPress(QKeyEvent& event) {
    const int key = TypedKey(event);
    if (key < 0) {
        return false;
    }
    return TypeFiltered(*AdrEdit, key, static_cast<int>(AddressKey(key).value_or(0)));
}

bool TModForm::WriteEditKeyPress(QKeyEvent& event) {
    const int key = TypedKey(event);
    if (key < 0) {
        return false;
    }
    const int filtered = FilterHexKey(key, static_cast<int>(WriteEdit->text().size()),
                                      WriteEdit->hasSelectedText(), ValueDigits(chipRow()));
    return TypeFiltered(*WriteEdit, key, filtered);
}

void TModForm::ReadBtnClick() {
    if (const auto text = ModifyRead(target_, AdrEdit->text().toStdString())) {
        ReadPanel->setText(QString::fromStdString(*text));
    }
    activateWindow();  // a message box may have handed the activation to the main window
}

void TModForm::WriteBtnClick() {
    ModifyWrite(target_, AdrEdit->text().toStdString(), WriteEdit->text().toStdString());
    activateWindow();
}

// Only hidden: the fields keep their texts for the next opening.
void TModForm::CloseBtnClick() {
    close();
}

}  // namespace pellam

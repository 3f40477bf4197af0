/*
 * Lets the user pick a chip range in three linked hex fields and starts a read, write or compare
 * on it. Leaving a field recomputes its counterpart through the event filter, so start, end and
 * length are kept in step. Each command button goes through CheckedRange, which finishes a pending
 * edit, reads start and length, and either yields a usable range or shows a message. Chip row and
 * mode are asked from the selection at each use, but the field texts follow a new chip only when
 * ApplyChipType is called.
 */
#include "AreaFrm.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

#include "CommandButton.h"
#include "FormFont.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"

namespace pellam {
namespace {

// Whatever reaches an address field, typed, pasted or dropped, is upper-cased hex digits, blanks
// and control codes; anything else is refused whole.
class AddressValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Never answers Intermediate: an empty field or an address beyond the chip is acceptable here,
    // and judging the value is left to CheckedRange. Accepted characters are replaced in place,
    // which is how lower-case digits become upper case while typing.
    State validate(QString& input, int&) const override {
        for (QChar& character : input) {
            std::optional<char32_t> taken = AddressKey(character.unicode());
            if (!taken) {
                return Invalid;
            }
            character = QChar(static_cast<char16_t>(*taken));
        }
        return Acceptable;
    }
};

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The links hold references, so the session, buffer, selection and interface must outlive the
// dialog. commitGridEdit must hold a callable, since calling an empty std::function throws.
TAreaForm::TAreaForm(AreaFormLinks links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      links_(std::move(links)) {
    setWindowTitle(tr("領域を指定したアクセス"));
    setFont(FormFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(buildAddressFields());
    layout->addWidget(buildModeGroup());
    layout->addLayout(buildButtons());
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must come after the fields are built, because it writes to all three.
    ApplyChipType();
}

// Start, end and length side by side, each under its label.
QGridLayout* TAreaForm::buildAddressFields() {
    auto* Label1 = new QLabel(tr("開始アドレス(hex)"), this);
    Label1->setObjectName("Label1");
    // The three starting texts agree with each other, 000 to 0FF being 100 hex bytes, but the
    // constructor replaces them with the chosen chip's range before the dialog can be shown.
    StartAdr = new QLineEdit(QStringLiteral("000"), this);
    StartAdr->setObjectName("StartAdr");
    auto* Label2 = new QLabel(tr("終了アドレス(hex)"), this);
    Label2->setObjectName("Label2");
    EndAdr = new QLineEdit(QStringLiteral("0FF"), this);
    EndAdr->setObjectName("EndAdr");
    auto* Label3 = new QLabel(tr("長さ(hex)"), this);
    Label3->setObjectName("Label3");
    AdrLength = new QLineEdit(QStringLiteral("100"), this);
    AdrLength->setObjectName("AdrLength");
    AdrLength->setEnabled(false);  // mode 0 edits the end, not the length
    auto* validator = new AddressValidator(this);
    for (QLineEdit* field : {StartAdr, EndAdr, AdrLength}) {
        field->setValidator(validator);
        // The filter lets the dialog notice a field losing focus without subclassing QLineEdit.
        field->installEventFilter(this);
    }
    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(StartAdr, 1, 0);
    fields->addWidget(Label2, 0, 1);
    fields->addWidget(EndAdr, 1, 1);
    fields->addWidget(Label3, 0, 2);
    fields->addWidget(AdrLength, 1, 2);
    return fields;
}

// Whether the end or the length is typed.
QGroupBox* TAreaForm::buildModeGroup() {
    auto* modeBox = new QGroupBox(tr("アドレス指定方法"), this);
    modeBox->setObjectName("AdrMode");
    auto* startToEnd = new QRadioButton(tr("開始アドレスから終了アドレスまで"), modeBox);
    auto* startAndLength =
        new QRadioButton(tr("開始アドレスから長さで指定されたバイト数"), modeBox);
    // Checked before the signal is connected, so AdrModeClick does not run for it; the matching
    // initial state is the disabled length field set in buildAddressFields.
    startToEnd->setChecked(true);
    AdrMode = new QButtonGroup(this);
    // The ids are the mode numbers that AdrModeClick compares with, so they must change together.
    AdrMode->addButton(startToEnd, 0);
    AdrMode->addButton(startAndLength, 1);
    connect(AdrMode, &QButtonGroup::idToggled, this, [this](int item, bool checked) {
        // A switch toggles two buttons, for example 0 off and 1 on. Only the one turned on counts;
        // the other would enable the wrong field.
        if (checked) {
            AdrModeClick(item);
        }
    });
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeLayout->addWidget(startToEnd);
    modeLayout->addWidget(startAndLength);
    return modeBox;
}

QHBoxLayout* TAreaForm::buildButtons() {
    ReadBtn = CommandButton(tr("読み出し(&R)"), "ReadBtn", this);
    WriteBtn = CommandButton(tr("書き込み(&W)"), "WriteBtn", this);
    // Compare takes V, as in English: Close keeps C, so Alt+C never starts a chip command.
    CmpBtn = CommandButton(tr("比較(&V)"), "CmpBtn", this);
    CloseBtn = CommandButton(tr("閉じる(&C)"), "CloseBtn", this);
    connect(ReadBtn, &QPushButton::clicked, this, &TAreaForm::ReadBtnClick);
    connect(WriteBtn, &QPushButton::clicked, this, &TAreaForm::WriteBtnClick);
    connect(CmpBtn, &QPushButton::clicked, this, &TAreaForm::CmpBtnClick);
    // Only hidden: the fields keep their texts for the next opening.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ReadBtn, WriteBtn, CmpBtn, CloseBtn}) {
        buttons->addWidget(button);
    }
    return buttons;
}

int TAreaForm::chipSize() const {
    return ChipAt(links_.selection.ChipRow()).size;
}

// Overwrites whatever was typed. Which field is enabled is not touched.
void TAreaForm::ApplyChipType() {
    const AreaFields fields = AreaFieldsFor(chipSize());
    StartAdr->setText(FromStd(fields.start));
    EndAdr->setText(FromStd(fields.end));
    AdrLength->setText(FromStd(fields.length));
}

// Exactly one of end and length is editable in either mode; the start field always stays enabled.
void TAreaForm::AdrModeClick(int item) {
    EndAdr->setEnabled(item == 0);
    AdrLength->setEnabled(item == 1);
}

bool TAreaForm::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // The start field shares the branch of the end field in both modes: the end stays put and
        // the length is recomputed. With end 0FF, moving the start from 000 to 010 leaves a span
        // of F0 hex bytes.
        if (field == AdrLength) {
            AdrLengthExit();
        } else {
            EndAdrExit();
        }
    }
    // The event is passed on, so the field still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TAreaForm::EndAdrExit() {
    // Setting the text moves no focus, so this does not set off the opposite recomputation in
    // AdrLengthExit.
    AdrLength->setText(FromStd(LengthFollowingEnd(StartAdr->text().toStdString(),
                                                  EndAdr->text().toStdString(), chipSize())));
}

void TAreaForm::AdrLengthExit() {
    EndAdr->setText(FromStd(EndFollowingLength(StartAdr->text().toStdString(),
                                               AdrLength->text().toStdString(), chipSize())));
}

std::optional<AreaRange> TAreaForm::CheckedRange() {
    // A button reached by its accelerator leaves the focus in the field: finish that edit first,
    // as a click would, so the range is the one the fields show.
    QWidget* focused = focusWidget();
    if (focused == StartAdr || focused == EndAdr) {
        EndAdrExit();
    } else if (focused == AdrLength) {
        AdrLengthExit();
    }
    // The end field is not read here. An edited end counts only through the length derived from
    // it, which is why the pending edit has to be finished first.
    const AreaRange range =
        AreaRangeFrom(StartAdr->text().toStdString(), AdrLength->text().toStdString(),
                      links_.selection.ChipRow(), links_.selection.SixteenBitMode());
    // The user has been told by the time nothing is returned, so callers simply do nothing.
    if (range.verdict != RangeVerdict::Usable) {
        links_.ui.ShowMessage(links_.session.texts.MessageText(MessageFor(range.verdict)));
        return std::nullopt;
    }
    return range;
}

void TAreaForm::ReadBtnClick() {
    if (std::optional<AreaRange> range = CheckedRange()) {
        // The casts lose nothing: a usable range lies inside the chip, whose size is an int. The
        // grid edit is not committed here, unlike for writing and comparing.
        links_.session.commands.ReadRange(ChipAt(links_.selection.ChipRow()), links_.buffer,
                                          static_cast<int>(range->start),
                                          static_cast<int>(range->length));
    }
}

// A value still being typed into the grid belongs to the image the chip gets or is compared with.
void TAreaForm::WriteBtnClick() {
    if (std::optional<AreaRange> range = CheckedRange()) {
        // Committed after the range check and before the command: a refused range leaves the grid
        // edit open, and a later commit would send the chip the old byte.
        links_.commitGridEdit();
        links_.session.commands.WriteRange(ChipAt(links_.selection.ChipRow()), links_.buffer,
                                           static_cast<int>(range->start),
                                           static_cast<int>(range->length));
    }
}

void TAreaForm::CmpBtnClick() {
    if (std::optional<AreaRange> range = CheckedRange()) {
        // Same order as for writing, so that the comparison sees the value just typed.
        links_.commitGridEdit();
        links_.session.commands.CompareRange(ChipAt(links_.selection.ChipRow()), links_.buffer,
                                             static_cast<int>(range->start),
                                             static_cast<int>(range->length));
    }
}

}  // namespace pellam

// The main window's side of the programmers: the selection the device logic reads, the
// programmer list, the chip type, and the whole-chip commands.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QThread>

#include "AreaFrm.h"
#include "GuiFrontEnd.h"
#include "MainFrm.h"
#include "ModFrm.h"
#include "StatusFrm.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "chips/protection_hint.h"
#include "chips/special_functions.h"
#include "grid/HexGrid.h"
#include "link/programmer_model.h"

namespace pellam {

int TMainForm::ChipRow() const {
    const int row = ChipType->currentIndex();
    return IsValidChipRow(row) ? row : kDefaultChipRow;
}

int TMainForm::ProgrammerIndex() const {
    return BRASKTYPE->currentIndex();
}

int TMainForm::VoltageRow() const {
    return Voltage->currentIndex();
}

bool TMainForm::SixteenBitMode() const {
    return BitLen16->isChecked();
}

int TMainForm::activeSize() const {
    return ChipAt(ChipRow()).size;
}

void TMainForm::reportImageSaveFailure(const std::string& error) {
    if (QThread::currentThread() != thread()) {  // a production round's unit
        roundImageSaveFailures_.Add(error);
        return;
    }
    const std::string text = session_->texts.MessageText(kFileWriteError) + "\n" + error;
    QMetaObject::invokeMethod(
        this, [this, text] { frontEnd_->ShowMessage(text); }, Qt::QueuedConnection);
}

void TMainForm::refreshView() {
    Grid->refresh();
}

void TMainForm::RefreshProgrammerList() {
    const int previous = BRASKTYPE->currentIndex();
    DeviceList& programmers = session_->programmers;
    programmers.Clear();
    BRASKTYPE->clear();
    programmers.Enumerate(driver_);
    for (int i = 0; i < programmers.count(); ++i) {
        BRASKTYPE->addItem(QString::fromStdString(programmers.NameAt(i)));
    }
    // The position is kept, not the programmer: this is no change of choice.
    if (programmers.count() > 0) {
        BRASKTYPE->setCurrentIndex(previous >= 0 && previous < programmers.count() ? previous : 0);
    }
    // An empty list says where programmers come from and how to try the program without one.
    const QString none =
        programmers.count() > 0
            ? QString()
            : QString::fromStdString(session_->texts.Text(TextId::NoProgrammerFound));
    BRASKTYPE->setToolTip(none);  // whole, where the status panel cuts it
    if (!none.isEmpty()) {
        StatusPanel0->setText(none);
    }
    showVoltageInUse();
}

// A programmer without a chosen voltage supplies the default one: the list shows it rather than
// nothing.
void TMainForm::showVoltageInUse() {
    const ProgrammerModel* model = session_->programmers.ModelAt(BRASKTYPE->currentIndex());
    Voltage->setEnabled(model != nullptr && !model->voltages().empty());
    if (Voltage->isEnabled() && Voltage->currentIndex() < 0) {
        Voltage->setCurrentIndex(kDefaultVoltageRow);
    }
}

void TMainForm::BRASKTYPEChange(int index) {
    Connection& connection = session_->connection;
    connection.ReleaseProgrammer(false);
    if (const ProgrammerModel* model = session_->programmers.ModelAt(index)) {
        connection.setCurrentModel(*model);
    }
    showVoltageInUse();
    connection.ApplyBusMode();
}

// The lamp blinks on the box; the status line says which programmer was checked, and whether it
// answered.
void TMainForm::CheckBtnClick() {
    const QString name = BRASKTYPE->currentText();
    if (session_->connection.IdentifyProgrammer()) {
        StatusPanel0->setText(tr("%1 を確認しました（表示灯を点滅させました）。").arg(name));
    } else if (BRASKTYPE->currentIndex() < 0) {
        frontEnd_->SetStatusText(session_->texts.MessageText(kProgrammerNotFound));
    } else {
        StatusPanel0->setText(tr("%1 が応答しません。").arg(name));
    }
}

void TMainForm::ChipTypeChange() {
    const int row = ChipRow();
    Grid->setActiveSize(ChipAt(row).size);
    session_->connection.setChip(ChipAt(row));
    session_->connection.ApplyBusMode();
    mnStatus->setEnabled(!ChipFamilyOf(row).threeWire);
    if (ModForm) {  // not yet created during start-up
        ModForm->ApplyChipType();
    }
    if (AreaForm) {  // not yet while the window is being created
        AreaForm->ApplyChipType();
    }
    if (StatusForm) {  // created after the settings chose the first chip type
        StatusForm->ChipTypeChange();
    }
    refreshView();
    applySizeLimits();
}

void TMainForm::mnReadClick() {
    session_->commands.ReadWholeChip(ChipAt(ChipRow()), *dataBuffer_);
}

// A value still being typed belongs to the image the chip gets.
void TMainForm::mnWriteClick() {
    Grid->commitEdit();
    session_->commands.WriteWholeChip(ChipAt(ChipRow()), *dataBuffer_);
}

void TMainForm::mnCheckClick() {
    Grid->commitEdit();
    session_->commands.CompareWholeChip(ChipAt(ChipRow()), *dataBuffer_);
}

void TMainForm::VWriteBtnClick() {
    Grid->commitEdit();
    if (session_->commands.WriteAndVerifyWholeChip(ChipAt(ChipRow()), *dataBuffer_) !=
        CommandOutcome::Differences) {
        return;
    }
    // Block protection is the usual reason a write did not take: said in a box of its own after
    // the compare error, since the status line is too narrow for it.
    const int row = ChipRow();
    const auto status = StatusAfterFailure(session_->commands, session_->connection, ChipAt(row));
    const std::string protection =
        status ? BlockProtectionText(session_->texts, row, *status, 0, ChipAt(row).size) : "";
    if (!protection.empty()) {
        const char* between = session_->texts.japaneseText() ? "" : " ";
        frontEnd_->ShowMessage(protection + between +
                               tr("特殊機能設定で解除できます。").toStdString());
    }
}

void TMainForm::mnStatusClick() {
    StatusForm->exec();
}

}  // namespace pellam

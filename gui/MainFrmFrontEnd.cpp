/*
 * Hands each call of the device logic straight on, with unchanged arguments and on the caller's
 * thread, to the front end given to attach(). Until then the pointer is null and a call is
 * dropped, not queued for later. The pointer is not owned, so the attached object must outlive the
 * last call made here.
 */
#include "MainFrmFrontEnd.h"

#include "GuiFrontEnd.h"

namespace pellam {

// Nothing reaches these before the dialogs exist: the start-up sequence shows no message.

void MainFrontEnd::ShowMessage(const std::string& text) {
    if (frontEnd_) {
        frontEnd_->ShowMessage(text);
    }
}

void MainFrontEnd::SetStatusText(const std::string& text) {
    if (frontEnd_) {
        frontEnd_->SetStatusText(text);
    }
}

void MainFrontEnd::ProgressCaption(const std::string& text) {
    if (frontEnd_) {
        frontEnd_->ProgressCaption(text);
    }
}

void MainFrontEnd::ProgressBegin(int first, int last) {
    if (frontEnd_) {
        frontEnd_->ProgressBegin(first, last);
    }
}

void MainFrontEnd::ProgressStep(int position) {
    if (frontEnd_) {
        frontEnd_->ProgressStep(position);
    }
}

void MainFrontEnd::ProgressEnd() {
    if (frontEnd_) {
        frontEnd_->ProgressEnd();
    }
}

bool MainFrontEnd::ConfirmMismatch(int address, int bufferByte, int chipByte) {
    // The one call that needs an answer: with nothing attached, && stops at the null pointer and
    // the result is false.
    return frontEnd_ && frontEnd_->ConfirmMismatch(address, bufferByte, chipByte);
}

void MainFrontEnd::DisableDeviceCommands() {
    // A disable dropped here is not made up for when a front end is attached later.
    if (frontEnd_) {
        frontEnd_->DisableDeviceCommands();
    }
}

void MainFrontEnd::EnableDeviceCommands() {
    if (frontEnd_) {
        frontEnd_->EnableDeviceCommands();
    }
}

void MainFrontEnd::RefreshView() {
    if (frontEnd_) {
        frontEnd_->RefreshView();
    }
}

}  // namespace pellam

// The main window's front end as the device logic sees it. The session needs one while the
// window is still being created, before the dialogs that show progress and differences exist;
// from then on every call goes to the Qt front end.
#pragma once

#include "app/ports.h"

namespace pellam {

class GuiFrontEnd;

class MainFrontEnd final : public UserInterface {
public:
    void attach(GuiFrontEnd& frontEnd) { frontEnd_ = &frontEnd; }

    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void ProgressCaption(const std::string& text) override;
    void ProgressBegin(int first, int last) override;
    void ProgressStep(int position) override;
    void ProgressEnd() override;
    bool ConfirmMismatch(int address, int bufferByte, int chipByte) override;
    void DisableDeviceCommands() override;
    void EnableDeviceCommands() override;
    void RefreshView() override;

private:
    GuiFrontEnd* frontEnd_ = nullptr;
};

}  // namespace pellam

#pragma once
// The door's confirmation page: no field, a congratulation, the warning to remember the password,
// and the "I remember it" button that opens the door.
#include "ZadiviDav/Views/Entry/SBPasswordInputView.h"

class SBRegisterDoneView : public SBPasswordInputView {
public:
    explicit SBRegisterDoneView(const ui::Rect& frame);
    std::string className() const override { return "SBRegisterDoneView"; }

    ui::Label& lblCongrat() const { return *lblCongrat_; }
    ui::Button& btnComfirm() const { return *btnComfirm_; }
    void addComfirmBtnTarget(const void* owner, std::function<void()> action, unsigned events);

private:
    std::shared_ptr<ui::Label> lblCongrat_, lblStatement_, lblThird_;
    std::shared_ptr<ui::Button> btnComfirm_;
};

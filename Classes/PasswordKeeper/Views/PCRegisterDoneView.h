#pragma once
// The door that confirms a new master password: no field and no belt, but a congratulation, the
// warnings never to lose the password nor to change the data with other tools, and "I remember it".
#include <functional>
#include <memory>

#include "PasswordKeeper/Views/PCPasswordInputView.h"

namespace ui {
class Label;
}

class PCRegisterDoneView : public PCPasswordInputView {
public:
    explicit PCRegisterDoneView(const ui::Rect& frame);
    std::string className() const override { return "PCRegisterDoneView"; }

    ui::Label& lblCongrat() const { return *lblCongrat_; }
    ui::Label& lblStatement() const { return *lblStatement_; }
    ui::Label& lblThird() const { return *lblThird_; }
    ui::Button& btnComfirm() const { return *btnComfirm_; }
    void addComfirmBtnTarget(const void* owner, std::function<void()> action, unsigned events);

private:
    std::shared_ptr<ui::Label> lblCongrat_, lblStatement_, lblThird_;
    std::shared_ptr<ui::Button> btnComfirm_;
};

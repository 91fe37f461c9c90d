#pragma once
// The badge on the backup home's account row: whether the user is logged in.
#include <memory>

#include "UI/ImageView.h"

namespace ui {
class Label;
}

class LoginMarkView : public ui::ImageView {
public:
    explicit LoginMarkView(const ui::Rect& frame);
    ~LoginMarkView() override;
    std::string className() const override { return "LoginMarkView"; }

    ui::Label& lblLoginMark() const { return *lblLoginMark_; }
    void setLogin(bool login);

private:
    std::shared_ptr<ui::Label> lblLoginMark_;
};

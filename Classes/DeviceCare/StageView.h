#pragma once
// One stage of the alternative stage display: a lamp with the stage's name beneath; a charging
// stage's lamp pulses once a second.
#include <memory>
#include <string>

#include "UI/View.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class StageView : public ui::View {
public:
    StageView(const ui::Rect& frame, const std::string& name);
    ~StageView() override;
    std::string className() const override { return "StageView"; }

    void charging();
    void chargeDone();
    bool isPulsing() const { return timer_ != nullptr; }
    ui::ImageView& lamp() const { return *lamp_; }
    ui::Label& nameLabel() const { return *name_; }

private:
    void pulse();

    std::shared_ptr<ui::ImageView> lamp_;
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<fnd::Timer> timer_;
    bool bright_ = false;
};

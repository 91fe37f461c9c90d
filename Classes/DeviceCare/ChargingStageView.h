#pragma once
// The alternative stage display that nothing shows: three stage lamps ("Low Power", "Normal
// Stage", "Brook Stage") on a dark band, each under a button that names its stage (0, 1, 2) to the
// delegate.
#include <array>
#include <memory>

#include "UI/View.h"

class StageView;

class ChargingStageViewDelegate {
public:
    virtual ~ChargingStageViewDelegate() = default;
    virtual void buttonAction(int stage) { (void)stage; }
};

class ChargingStageView : public ui::View {
public:
    explicit ChargingStageView(const ui::Rect& frame);
    std::string className() const override { return "ChargingStageView"; }

    void setButtonDelegate(ChargingStageViewDelegate* d) { buttonDelegate_ = d; }  // not owned
    StageView& stage(int i) const { return *stages_[std::size_t(i)]; }

private:
    std::array<std::shared_ptr<StageView>, 3> stages_;
    ChargingStageViewDelegate* buttonDelegate_ = nullptr;
};

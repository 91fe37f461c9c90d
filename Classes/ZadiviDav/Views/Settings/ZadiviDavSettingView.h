#pragma once
// The vault settings screen's view: a plain white table under the top bar (no bottom bar), and the
// switches the controller places in its rows.
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class Switch;
class TableView;
}  // namespace ui
class SBSwitch;

class ZadiviDavSettingView : public ZadiviDavTopBarBaseView {
public:
    explicit ZadiviDavSettingView(const ui::Rect& frame);
    std::string className() const override { return "ZadiviDavSettingView"; }
    void layoutSubviews() override;

    ui::TableView& tableView() const { return *tableView_; }
    SBSwitch& swAntiViolence() const { return *swAntiViolence_; }
    ui::Switch& swJoinUserExperience() const { return *swJoinUserExperience_; }
    ui::Switch& swSoundEffect() const { return *swSoundEffect_; }
    const std::shared_ptr<SBSwitch>& swAntiViolencePtr() const { return swAntiViolence_; }

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<SBSwitch> swAntiViolence_;
    std::shared_ptr<ui::Switch> swJoinUserExperience_, swSoundEffect_;
};

#pragma once
// The vault's software agreement. The first-use form ends in a bar with the experience-plan check
// box and "Agree"; the reading form scrolls the whole text with "Return" below its end.
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class ScrollView;
class TextView;
}  // namespace ui

class StatementView : public ZadiviDavTopBarBaseView {
public:
    StatementView(const ui::Rect& frame, bool readingForm);
    std::string className() const override { return "StatementView"; }

    ui::TextView& txtvStatement() const { return *txtvStatement_; }
    ui::Button& btnAgree() const { return *btnAgree_; }
    // The first-use form's; null in the reading form.
    ui::Label* lblImprovement() const { return lblImprovement_.get(); }
    ui::Button* btnCheckBox() const { return btnCheckBox_.get(); }
    // The reading form's; null in the first-use form.
    ui::ScrollView* sv() const { return sv_.get(); }

private:
    std::shared_ptr<ui::TextView> txtvStatement_;
    std::shared_ptr<ui::Button> btnAgree_, btnCheckBox_;
    std::shared_ptr<ui::Label> lblImprovement_;
    std::shared_ptr<ui::ScrollView> sv_;
};

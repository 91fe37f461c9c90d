#include "ZadiviDav/Views/Settings/ZadiviDavSettingView.h"

#include "AppShell/SBSwitch.h"
#include "UI/TableView.h"

ZadiviDavSettingView::ZadiviDavSettingView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    hideBtmbarWithAnimation(false);
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTopBarHeight, frame.width(), frame.height() - kTopBarHeight),
                                                 ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(ui::Color::whiteColor());
    addSubview(tableView_);
    swAntiViolence_ = std::make_shared<SBSwitch>(ui::Rect(0, 0, 79, 27));
    swAntiViolence_->setBackgroundColor(ui::Color::clear());
    swJoinUserExperience_ = std::make_shared<ui::Switch>(ui::Rect(0, 0, 79, 27));
    swSoundEffect_ = std::make_shared<ui::Switch>(ui::Rect(0, 0, 79, 27));
    for (auto* s : {swJoinUserExperience_.get(), swSoundEffect_.get()}) s->setBackgroundColor(ui::Color::clear());
    layoutSubviews();
}

void ZadiviDavSettingView::layoutSubviews() {
    ZadiviDavTopBarBaseView::layoutSubviews();
    const ui::Rect b = bounds();
    tableView_->setFrame(ui::Rect(0, kTopBarHeight, b.width(), b.height() - kTopBarHeight));
    const double x = tableView_->frame().width() - swAntiViolence_->frame().width() - 10;
    swAntiViolence_->setFrame(ui::Rect(x, 29, swAntiViolence_->frame().width(), swAntiViolence_->frame().height()));
    for (auto* s : {swJoinUserExperience_.get(), swSoundEffect_.get()})
        s->setFrame(ui::Rect(x, 7, s->frame().width(), s->frame().height()));
}

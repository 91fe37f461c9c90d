#pragma once
// The app's own settings: caller place display, vibration on outgoing calls, the home background,
// the bounce-ball game with its prize draw, sounds, automatic update checks and the usage
// programme. Every change is stored at once; every cell reads the stores afresh.
#include <memory>

#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class SegmentedControl;
class Switch;
class View;
}  // namespace ui

class HalvernSettingViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    std::string className() const override { return "HalvernSettingViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 6; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    void switchShowRegistrationLocation(ui::Switch& s);
    void switchedVibratePhoneWhenOutgoingCalling(ui::Switch& s);
    void selectSegmentBtn(ui::SegmentedControl& segment);
    void switchedBounceBall(ui::Switch& s);
    void updateConfigurationKeyOfNewTag();
    static void ChangeSegmentFont(ui::View& view);

    ui::TableView& tableView() const { return *tableView_; }

private:
    std::shared_ptr<ui::Switch> makeSwitch(bool on, std::function<void(ui::Switch&)> action) const;
    std::shared_ptr<ui::TableView> tableView_;
};

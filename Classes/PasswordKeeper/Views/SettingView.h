#pragma once
// The keeper's settings: the green bar with a back button over a grouped table of four rows:
// change password, the anti-hack lockout switch ("Data self destruct"), erase all accounts, help.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PasswordKeeper/Views/TopbarBaseView.h"
#include "UI/TableView.h"

namespace ui {
class Switch;
}
class SettingView;

class SettingViewDelegate {
public:
    virtual ~SettingViewDelegate() = default;
    virtual void settingViewDidSelectRowAtIndexPath(SettingView&, ui::IndexPath) {}
};

class SettingView : public TopbarBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kSwitchRowHeight = 78;
    static constexpr double kPlainRowHeight = 42;

    explicit SettingView(const ui::Rect& frame);
    std::string className() const override { return "SettingView"; }

    ui::TableView& tableViewSettings() const { return *tableViewSettings_; }
    ui::Switch& switchSelfDestruct() const { return *switchSelfDestruct_; }
    ui::Button& buttonBack() const { return *buttonBack_; }
    SettingViewDelegate* delegate() const { return delegate_; }
    void setDelegate(SettingViewDelegate* d) { delegate_ = d; }  // not owned

    void addBackBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    void addSwitchTarget(const void* owner, std::function<void()> action, unsigned events);
    bool getSwitchValue() const;
    // Sets the switch and stores the lockout limit it stands for: 10 on, 0 off.
    void setUserDefaultValue(bool on);

    int numberOfSectionsInTableView(ui::TableView&) override { return 4; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    std::shared_ptr<ui::TableView> tableViewSettings_;
    std::vector<std::string> arraySettings_;
    std::shared_ptr<ui::Switch> switchSelfDestruct_;
    std::shared_ptr<ui::Button> buttonBack_;
    SettingViewDelegate* delegate_ = nullptr;
};

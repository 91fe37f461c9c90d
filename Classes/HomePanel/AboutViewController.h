#pragma once
// The about screen: icon, name and version, feedback by mail, the licence, a manual update check,
// and buttons for the maker's other applications.
#include <cstdint>
#include <memory>

#include "Foundation/Value.h"

#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class AboutViewController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::AlertViewDelegate {
public:
    AboutViewController();
    ~AboutViewController() override;
    std::string className() const override { return "AboutViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 3 : 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override {
        return ip.section == 1 ? 80.0 : 44.0;
    }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 25.0; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    void swicthToOtherApp(int index);
    void shareByMail();
    void openHomePage();
    void checkUpgrade();
    void launchMailAppOnDevice();
    void messageShow(const std::string& text);
    void userExperience(const std::string& latest, const std::string& current);
    void didEnterBackground();

    ui::TableView& tableView() const { return *tableView_; }
    const fnd::Array& otherApps() const { return otherApps_; }

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::AlertView> alertView_;
    fnd::Array otherApps_;
    std::uint64_t exitObserver_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

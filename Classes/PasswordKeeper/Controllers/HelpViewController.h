#pragma once
// The keeper's help on strong passwords: one picture under the bar, which does not scroll.
#include <memory>
#include <string>

#include "ZadiviDav/Controllers/BasicViewController.h"

class ContentView;

class HelpViewController : public BasicViewController {
public:
    std::string className() const override { return "HelpViewController"; }
    void viewDidLoad() override;
    void btnBackClick();
    ContentView& contentView() const { return *contentView_; }

private:
    std::shared_ptr<ContentView> contentView_;
};

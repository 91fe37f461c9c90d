#pragma once
// One winning record: the activity's title, the time of the win and the prize's description, its
// prize-code markers taken out for the eye.
#include <memory>
#include <string>

#include "DeviceCare/WinningInfo.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class WinningDetailViewController : public ui::ViewController {
public:
    static constexpr double kDetailWidth = 169;

    explicit WinningDetailViewController(WinningInfo info);
    std::string className() const override { return "WinningDetailViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void shareWeiboButtonIsPressed() {}
    // Back to the home panel.
    void popToRootViewController();

    const WinningInfo& winningInfo() const { return info_; }
    ui::Label& detailLabel() const { return *winningDetailLabel_; }

private:
    WinningInfo info_;
    std::shared_ptr<ui::Label> winningTitleLabel_, winningDateLabel_, winningDetailLabel_;
    std::shared_ptr<ui::Button> shareButton_;
};

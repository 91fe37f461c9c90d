#pragma once
// The dropped-down settings guide: two rows of four buttons (Wi-Fi, 3G, Bluetooth, Airplane Mode;
// Data, Location, Auto-Lock, Brightness), a close button and the page of the tapped button from
// SystemSettingsGuide.plist.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/View.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class SystemSettingsGuideViewController;

class SystemSettingsGuideViewControllerDelegate {
public:
    virtual ~SystemSettingsGuideViewControllerDelegate() = default;
    virtual void systemSettingsGuideViewController(SystemSettingsGuideViewController&, bool hidden) {
        (void)hidden;
    }
};

// One row of four buttons (300 x 82).
class SystemSettingsButtonView : public ui::View {
public:
    explicit SystemSettingsButtonView(const ui::Rect& frame, bool upper);
    std::string className() const override { return "SystemSettingsButtonView"; }
    void setArrayButtonResource(const fnd::Array& entries);
    std::function<void(SystemSettingsButtonView&, int index)> onTap;
    bool isUpper() const { return upper_; }

private:
    bool upper_;
    std::vector<std::shared_ptr<ui::View>> made_;
};

class SystemSettingsGuideViewController : public ui::ViewController {
public:
    std::string className() const override { return "SystemSettingsGuideViewController"; }
    void viewDidLoad() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // A touch in the guide view above y 6 or below y 177 closes it.
    void touchEndedAt(ui::Point p);

    // Shows page i of the upper row, i + 4 of the lower one.
    void systemSettingsButtonView(SystemSettingsButtonView& row, int index);
    // The page index shown (-1: none) and its title.
    int shownPage() const { return page_; }
    std::string shownTitle() const;

    SystemSettingsGuideViewControllerDelegate* delegate = nullptr;  // not owned

private:
    void close();
    std::shared_ptr<SystemSettingsButtonView> upper_, lower_;
    std::shared_ptr<ui::Label> pageTitle_, pageText_;
    std::shared_ptr<ui::ImageView> pageImage_;
    std::shared_ptr<ui::View> content_;
    fnd::Array pages_;
    int page_ = -1;
};

#pragma once
// The call-interception container: four tabs, Mode, Black List, White List and History, under
// the app's navigation bar, with the tabs drawn by TabImage views laid over the tab bar and a
// selection mask that slides to the chosen one. "NotificationShowHistory" shows the History tab.
#include <cstdint>
#include <memory>
#include <vector>

#include "UI/TabBarController.h"

namespace fnd {
class Timer;
}
namespace ui {
class AlertView;
class ImageView;
}
class CIHistoryViewController;
class CIListViewController;
class TabImage;

inline constexpr const char* kNotificationShowHistory = "NotificationShowHistory";

class CallIntercepterController : public ui::TabBarController, private ui::TabBarControllerDelegate {
public:
    enum Tab { kTabMode = 0, kTabBlackList = 1, kTabWhiteList = 2, kTabHistory = 3 };

    // Highlights the Mode tab and counts its usage event.
    CallIntercepterController();
    ~CallIntercepterController() override;
    std::string className() const override { return "CallIntercepterController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Says once when the store's file was found damaged at start (set aside, or unusable).
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::AlertView* damageAlert() const { return damageAlert_.get(); }

    // Slides the mask to the tab, lights its TabImage and counts its usage event (tabs 0 to 3);
    // the controller shown does not change.
    void tabBarDidSelectItemManually(int index);
    // What code that switches tabs does: the highlight with its count, then the tab itself.
    void switchToTab(int index);
    // Switches to the black (100) or white (200) list and opens its add-source sheet.
    void openAddSheet(int listType);
    // The left bar button: pops the container (and a help guide right below it).
    void back();

    CIListViewController* listController(int listType) const;
    CIHistoryViewController* historyController() const;
    const std::vector<std::shared_ptr<TabImage>>& items() const { return items_; }
    const std::shared_ptr<ui::ImageView>& selectItemMask() const { return selectItemMask_; }

    // A usage event, counted only while the user takes part in the usage programme.
    static void countEvent(int event);

private:
    void didSelectViewController(ui::TabBarController&, ui::ViewController& vc) override;
    void receiveNotification();
    // Says the store's damage once no other popup is up (a tab may be asking its question).
    void sayStoreDamage();

    std::vector<std::shared_ptr<TabImage>> items_;
    std::shared_ptr<ui::ImageView> selectItemMask_;
    std::shared_ptr<ui::AlertView> damageAlert_;
    std::shared_ptr<fnd::Timer> damageWait_;
    int highlighted_ = 0;
    std::uint64_t showHistoryObserver_ = 0;
};

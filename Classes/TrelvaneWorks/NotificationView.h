#pragma once
// A banner that slides in at the top of a view with a text, a close mark and, for the traffic
// notices 3001 and 3002, a working settings button.
#include <memory>
#include <string>

#include "Foundation/NotificationCenter.h"
#include "UI/View.h"

namespace ui {
class Button;
class Label;
class TextLayer;
}  // namespace ui

extern const char* const kNotificationNotificationView;  // "Notification_NotificationView"
extern const char* const kSettingViewShow;               // "SettingViewShow"

class NotificationView : public ui::View {
public:
    static constexpr int kTag = 1237;

    // The banner as its interface description lays it out (built in code).
    static std::shared_ptr<NotificationView> loadFromInterface();
    // Shows a banner with the text in `view`, sliding down from above its top edge.
    static std::shared_ptr<NotificationView> showNotification(const std::string& text, int notificationID,
                                                              ui::View& view);
    // Closes every banner on screen, whatever number each was shown with.
    static void hideNotificationWithID(int notificationID);

    NotificationView();
    ~NotificationView() override;
    std::string className() const override { return "NotificationView"; }

    void clickClose();
    void clickSetting();
    void notificationHandler(const fnd::Notification& note);

    int notificationID() const { return notificationID_; }
    void setNotificationID(int id) { notificationID_ = id; }
    const std::shared_ptr<ui::Button>& settingButton() const { return settingButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<ui::TextLayer>& textLayer() const { return textLayer_; }

private:
    void stopObserving();
    int notificationID_ = 0;
    std::shared_ptr<ui::Button> settingButton_, closeButton_;
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<ui::TextLayer> textLayer_;
    fnd::NotificationCenter::Token observer_ = 0;
};

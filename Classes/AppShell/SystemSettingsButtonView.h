#pragma once
// One row of the settings guide: four buttons with their titles on a background, always 300 x 82.
// The upper row holds Wi-Fi, 3G, Bluetooth and Airplane Mode, the lower one Data, Location,
// Auto-Lock and Brightness.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/View.h"

class SystemSettingsButtonView;

class SystemSettingsButtonViewDelegate {
public:
    virtual ~SystemSettingsButtonViewDelegate() = default;
    virtual void systemSettingsButtonView(SystemSettingsButtonView& row, int tapIndex) = 0;
};

class SystemSettingsButtonView : public ui::View {
public:
    // Keeps the frame's origin; the size is always 300 x 82.
    explicit SystemSettingsButtonView(const ui::Rect& frame);
    std::string className() const override { return "SystemSettingsButtonView"; }

    // Entries with "title", "normalimagename" and "highlightimagename"; the first four become
    // buttons, replacing those made before.
    void setArrayButtonResource(const fnd::Array& entries);
    const fnd::Array& arrayButtonResource() const { return arrayButtonResource_; }
    const std::vector<std::shared_ptr<ui::View>>& buttons() const { return buttons_; }

    SystemSettingsButtonViewDelegate* delegate = nullptr;  // not owned

private:
    void _guidButtonTapped(int tag);
    fnd::Array arrayButtonResource_;
    std::vector<std::shared_ptr<ui::View>> buttons_, labels_;
};

class SystemSettingsUpperButtonView : public SystemSettingsButtonView {
public:
    explicit SystemSettingsUpperButtonView(const ui::Rect& frame);
    std::string className() const override { return "SystemSettingsUpperButtonView"; }
};

class SystemSettingsLowerButtonView : public SystemSettingsButtonView {
public:
    explicit SystemSettingsLowerButtonView(const ui::Rect& frame);
    std::string className() const override { return "SystemSettingsLowerButtonView"; }
};

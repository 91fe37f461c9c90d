#pragma once
// A picture announcing new features on the home panel; a touch takes it away for this build.
#include "UI/ImageView.h"

class MainPanelNewFeatureView : public ui::ImageView {
public:
    explicit MainPanelNewFeatureView(const ui::Rect& frame);
    std::string className() const override { return "MainPanelNewFeatureView"; }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
};

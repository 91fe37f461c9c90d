#pragma once
// A row offering the maker's companion applications (OtherApp.plist): three icons with their names;
// a tap opens the application when the phone has it, else its store page. Nothing in the app shows
// it; a settings screen would take it from recommendationAppsCell().
#include <array>
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

class RecommendationAppsCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RecommendationAppsCell";

    static std::shared_ptr<RecommendationAppsCell> recommendationAppsCell();
    RecommendationAppsCell();
    std::string className() const override { return "RecommendationAppsCell"; }

    void visitApp(int index);
    void clickSecure() { visitApp(0); }
    void clickBackup() { visitApp(1); }
    void clickTuan() { visitApp(2); }
    void setSettingViewController(ui::ViewController* vc) { settingViewController_ = vc; }  // not owned
    ui::Button& imageView(int k) const { return *buttons_[std::size_t(k)]; }
    ui::Label& label(int k) const { return *labels_[std::size_t(k)]; }

private:
    std::array<std::shared_ptr<ui::Button>, 3> buttons_;
    std::array<std::shared_ptr<ui::Label>, 3> labels_;
    ui::ViewController* settingViewController_ = nullptr;
};

#pragma once
// A finished keeper page: the green bar with a back button and a title over a scrolling text.
#include <functional>
#include <memory>
#include <string>

#include "PasswordKeeper/Views/TopbarScrollBaseView.h"

class ContentView : public TopbarScrollBaseView {
public:
    ContentView(const ui::Rect& frame, const std::string& title);
    std::string className() const override { return "ContentView"; }

    ui::Label& lblContent() const { return *lblContent_; }
    ui::Button& buttonBack() const { return *buttonBack_; }
    void addBackBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    // Lays the text out in 18-point type; a text taller than the scroll view makes the page scroll.
    void setContent(const std::string& content);

private:
    std::shared_ptr<ui::Label> lblContent_;
    std::shared_ptr<ui::Button> buttonBack_;
};

#pragma once
// A header of four tabs (applications, audio, video, photo): the chosen tab is raised and drawn
// with the highlight image.
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
class SectionHeaderView;

class SectionHeaderViewDelegate {
public:
    virtual ~SectionHeaderViewDelegate() = default;
    virtual void headerViewDidTouchUpButton(SectionHeaderView& header, ui::Button& button) { (void)header, (void)button; }
};

class SectionHeaderView : public ui::View {
public:
    explicit SectionHeaderView(const ui::Rect& frame);
    std::string className() const override { return "SectionHeaderView"; }

    static ui::Rect becomeLargeButton(const ui::Rect& frame);
    void buttonAction(ui::Button& button);

    const std::shared_ptr<ui::Button>& appButton() const { return appButton_; }
    const std::shared_ptr<ui::Button>& audioButton() const { return audioButton_; }
    const std::shared_ptr<ui::Button>& videoButton() const { return videoButton_; }
    const std::shared_ptr<ui::Button>& photoButton() const { return photoButton_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<const ui::Image>& normalImage() const { return normalImage_; }
    const std::shared_ptr<const ui::Image>& highlightImage() const { return highlightImage_; }
    std::weak_ptr<SectionHeaderViewDelegate> delegate;  // not owned

private:
    std::shared_ptr<ui::Button> makeTab(const char* titleKey, double index);
    // Each tab's frame when it is not raised.
    static ui::Rect baseFrame(int index) { return ui::Rect(5 + 75 * index, 8, 85, 35); }

    std::shared_ptr<ui::Button> appButton_, audioButton_, videoButton_, photoButton_;
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<const ui::Image> normalImage_, highlightImage_;
};

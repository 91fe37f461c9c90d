#include "TrelvaneWorks/SectionHeaderView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"

namespace {
const ui::Color kSlate(0.149, 0.212, 0.267);
}

SectionHeaderView::SectionHeaderView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color(0.953, 0.953, 0.953));
    infoLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 43, 320, 30));
    infoLabel_->setFont(ui::Font::boldSystemFontOfSize(17));
    infoLabel_->setTextColor(kSlate);
    addSubview(infoLabel_);
    normalImage_ = kit::stretchable(ui::Image::imageNamed("headerButtonNormal.png"), 14, 21);
    highlightImage_ = kit::stretchable(ui::Image::imageNamed("headerButtonHighlight.png"), 14, 21);
    appButton_ = makeTab("Applications", 0);
    audioButton_ = makeTab("Audio", 1);
    videoButton_ = makeTab("Video", 2);
    photoButton_ = makeTab("Photo", 3);
    appButton_->setBackgroundImage(highlightImage_);
    appButton_->setFrame(becomeLargeButton(appButton_->frame()));
}

std::shared_ptr<ui::Button> SectionHeaderView::makeTab(const char* titleKey, double index) {
    auto b = std::make_shared<ui::Button>(baseFrame(int(index)), ui::ButtonType::Custom);
    b->setTitle(fnd::localizedString(titleKey));
    b->setTitleColor(kSlate);
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(18));
    b->setBackgroundImage(normalImage_);
    ui::Button* raw = b.get();
    b->addTarget(this, [this, raw] { buttonAction(*raw); }, ui::ControlEventTouchUpInside);
    insertSubview(b, 0);
    return b;
}

ui::Rect SectionHeaderView::becomeLargeButton(const ui::Rect& f) {
    return ui::Rect(f.x() - 2.5, f.y() - 8, f.width() + 5, f.height() + 8);
}

void SectionHeaderView::buttonAction(ui::Button& button) {
    const std::shared_ptr<ui::Button> tabs[] = {appButton_, audioButton_, videoButton_, photoButton_};
    ui::View::animate(0.25, 0, ui::AnimationOptionCurveEaseInOut, [&] {
        for (int i = 0; i < 4; ++i) {
            tabs[i]->setFrame(baseFrame(i));
            tabs[i]->setBackgroundImage(normalImage_);
            sendSubviewToBack(tabs[i].get());
        }
        bringSubviewToFront(&button);
        button.setBackgroundImage(highlightImage_);
        button.setFrame(becomeLargeButton(button.frame()));
    });
    if (auto d = delegate.lock()) d->headerViewDidTouchUpButton(*this, button);
}

/*
 * Builds both buttons up front, but a style decides which of them get a title, an action and a
 * place in the view. A tap passes through a lambda to one delegate operation. The delegate is
 * looked up at the tap, so it can be set or cleared after construction.
 */
#include "Scanner/YKToolBarView.h"

#include "Scanner/YKPathUtil.h"
#include "UI/Button.h"

namespace {
const ui::Color kDimBlueGrey(0.3882, 0.4353, 0.4627);

std::shared_ptr<const ui::Image> stretched(const char* name) {
    return ui::Image::imageNamed(std::string("Barcode.bundle/") + name)->stretchableImage(10, 10);
}
}  // namespace

YKToolBarView::YKToolBarView(const ui::Rect& frame, int style) : ui::View(frame), toolBarStyle_(style) {
    setBackgroundColor(ui::Color(0, 0, 0, 0.8));
    scanBtn_ = std::make_shared<ui::Button>();
    scanBtn_->setBackgroundImage(stretched("yk_com_btn_hi.png"));
    scanBtn_->setBackgroundImage(stretched("yk_com_btn.png"), ui::ControlStateHighlighted);
    scanBtn_->setTitleColor(ui::Color::whiteColor());
    scanBtn_->setTitleColor(kDimBlueGrey, ui::ControlStateHighlighted);
    cancelBtn_ = std::make_shared<ui::Button>();
    cancelBtn_->setBackgroundImage(stretched("yk_com_btn.png"));
    cancelBtn_->setTitleColor(ui::Color::black());
    cancelBtn_->setTitleColor(kDimBlueGrey, ui::ControlStateHighlighted);

    // operation points to a member of the delegate class; calling through it is still virtual and
    // reaches the delegate's override.
    auto wire = [this](ui::Button& button, const char* titleKey, void (YKToolBarViewDelegate::*operation)(YKToolBarView*)) {
        button.setTitle(YKText(titleKey));
        button.addTarget(this, [this, operation] {
            if (delegate_) (delegate_->*operation)(this);
        }, ui::ControlEventTouchUpInside);
        addSubview(button.sharedFromThis());
    };
    switch (style) {
    case 2: wire(*scanBtn_, "OK", &YKToolBarViewDelegate::openNetworkWithToolBar); break;
    case 3: wire(*scanBtn_, "Continue scanning", &YKToolBarViewDelegate::continueScanWithToolBar); break;
    case 4:
        wire(*scanBtn_, "Reopen network", &YKToolBarViewDelegate::reOpenNetworkWithToolBar);
        wire(*cancelBtn_, "Cancel", &YKToolBarViewDelegate::cancelWithToolBar);
        break;
    // Differs from style 3 in its title alone: both resume scanning.
    case 5: wire(*scanBtn_, "Check again", &YKToolBarViewDelegate::continueScanWithToolBar); break;
    default: break;
    }
}

void YKToolBarView::layoutSubviews() {
    if (toolBarStyle_ == 4) {
        // Two buttons spanning 5 to 155 and 170 to 320, so the pair needs a bar 320 points wide.
        scanBtn_->setFrame({5, 11, 150, 40});
        cancelBtn_->setFrame({170, 11, 150, 40});
    } else {
        // 50 + 220 + 50 = 320 centres the button in that width.
        scanBtn_->setFrame({50, 11, 220, 40});
    }
}

void YKToolBarView::openURL() {
    if (delegate_) delegate_->openURLWithToolBar(this);
}

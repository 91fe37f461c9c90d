#include "TrelvaneWorks/RefreshTableHeaderView.h"

#include <numbers>

#include "Foundation/Bundle.h"
#include "Foundation/DateFormatter.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"

namespace {
std::string refreshText(std::string_view key) { return fnd::Bundle::main().localizedString(key); }
}  // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const ui::Rect& frame, const std::string& arrowImageName, const ui::Color& textColor)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    const double bottom = frame.height();
    lastUpdatedLabel_ = std::make_shared<ui::Label>(ui::Rect(0, bottom - 30, frame.width(), 20));
    statusLabel_ = std::make_shared<ui::Label>(ui::Rect(0, bottom - 48, frame.width(), 20));
    for (auto* l : {lastUpdatedLabel_.get(), statusLabel_.get()}) {
        l->setTextColor(textColor);
        l->setBackgroundColor(ui::Color::clear());
        l->setTextAlignment(ui::TextAlignment::Center);
    }
    lastUpdatedLabel_->setFont(ui::Font::systemFontOfSize(12));
    statusLabel_->setFont(ui::Font::boldSystemFontOfSize(13));
    addSubview(lastUpdatedLabel_);
    addSubview(statusLabel_);
    arrow_ = std::make_shared<ui::ImageView>(ui::Rect(25, bottom - 65, 30, 55));
    arrow_->setImage(ui::Image::imageNamed(arrowImageName));
    arrow_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(arrow_);
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner_->setFrame(ui::Rect(25, bottom - 38, 20, 20));
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);
    setState(State::Normal);
}

void RefreshTableHeaderView::refreshLastUpdatedDate() {
    auto when = delegate_ ? delegate_->refreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    if (!when) {
        lastUpdatedLabel_->setText("");
        return;
    }
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm");
    lastUpdatedLabel_->setText(refreshText("RefreshLastUpdated") + f.stringFromDate(*when));
}

void RefreshTableHeaderView::setState(State s) {
    state_ = s;
    switch (s) {
        case State::Pulling:
            statusLabel_->setText(refreshText("ReleaseToRefresh"));
            arrow_->setHidden(false);
            arrow_->setTransform(ui::Transform::rotation(std::numbers::pi));
            break;
        case State::Normal:
            statusLabel_->setText(refreshText("PullToRefresh"));
            arrow_->setHidden(false);
            arrow_->setTransform(ui::Transform::identity());
            spinner_->stopAnimating();
            refreshLastUpdatedDate();
            break;
        case State::Loading:
            statusLabel_->setText(refreshText("RefreshLoading"));
            arrow_->setHidden(true);
            spinner_->startAnimating();
            break;
    }
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ui::ScrollView& sv) {
    const double y = sv.contentOffset().y;
    if (state_ == State::Loading) {
        const double inset = std::min(std::max(-y, 0.0), kLoadingInset);
        sv.setContentInset(ui::EdgeInsets{inset, 0, 0, 0});
        return;
    }
    if (!sv.isDragging()) return;
    const bool loading = delegate_ && delegate_->refreshTableHeaderDataSourceIsLoading(*this);
    if (state_ == State::Pulling && y > -kTrigger && y < 0 && !loading) setState(State::Normal);
    else if (state_ == State::Normal && y < -kTrigger && !loading) setState(State::Pulling);
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ui::ScrollView& sv) {
    const bool loading = delegate_ && delegate_->refreshTableHeaderDataSourceIsLoading(*this);
    if (sv.contentOffset().y > -kTrigger || loading) return;
    if (delegate_) delegate_->refreshTableHeaderDidTriggerRefresh(*this);
    setState(State::Loading);
    ui::ScrollView* scroll = &sv;
    ui::View::animate(0.2, [&] { scroll->setContentInset(ui::EdgeInsets{kLoadingInset, 0, 0, 0}); });
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& sv) {
    ui::ScrollView* scroll = &sv;
    ui::View::animate(0.3, [&] { scroll->setContentInset(ui::EdgeInsets{}); });
    setState(State::Normal);
}

/*
 * A grey "Show more" bar that holds its own spinner, which other code starts and stops through
 * moreIndicator() and which hides itself when stopped.
 */
#include "AppAdvisor/MoreTableViewBtn.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "UI/ActivityIndicatorView.h"

MoreTableViewBtn::MoreTableViewBtn(const ui::Rect& frame) : CustomButton(frame) {
    setTitle(advisor::text("Show more"));
    setTitleColor(ui::Color::black());
    setBackgroundColor(advisor::lightGrey().withAlpha(0.8));
    moreIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    moreIndicator_->setFrame(ui::Rect(200, 5, 30, 30));
    moreIndicator_->setHidesWhenStopped(true);
    addSubview(moreIndicator_);
}

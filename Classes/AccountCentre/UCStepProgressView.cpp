/*
 * Reads titles, font and overlap from the data source once, in the constructor, and builds an
 * arrow with a label for each title; a data source set later is stored but not asked. Highlighting
 * goes through setStep, which uses dress to clear the current step and mark the new one. The
 * picture setters repaint their arrows as unselected, then call setStep with the unchanged step to
 * bring the highlight back.
 */
#include "AccountCentre/UCStepProgressView.h"

#include <cmath>

#include "AccountCentre/UCLook.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

UCStepProgressView::UCStepProgressView(const ui::Rect& frame, UCStepProgressViewDataSource* dataSource)
    : ui::View(frame), dataSource_(dataSource) {
    setBackgroundColor(ui::Color::clear());
    if (!dataSource_) return;
    const std::vector<std::string> titles = dataSource_->titlesOfUCStepProgressView(*this);
    const ui::Font font = dataSource_->fontOfTitleInUCStepProgressView(*this);
    const double overlap = dataSource_->overlapWidthOfUCStepProgressView(*this);
    const std::size_t n = titles.size();
    if (n == 0) return;
    const double width = frame.width(), height = frame.height();
    const double w = std::floor(width / double(n));
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const double x = w * double(i);
        // Four steps in 320 points with an overlap of 19 give w = 80, so the arrows cover 0 to 99,
        // 80 to 179, 160 to 259 and 240 to 320. The last arrow takes what rounding down left over.
        // Labels leave out the overlap, which centres each title on its arrow's own share.
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect(x, 0, last ? width - x : w + overlap, height));
        auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, last ? width - x : w, height));
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(uclook::kStepTitle);
        label->setShadowColor(ui::Color::whiteColor());
        label->setShadowOffset({0, 1});
        label->setFont(font);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText(titles[i]);
        arrow->addSubview(label);
        addSubview(arrow);
        // Each new arrow goes behind the earlier ones, so the end of an arrow covers the start of
        // the next.
        sendSubviewToBack(arrow.get());
        stepViews_.push_back(arrow);
        stepLabels_.push_back(label);
    }
    // The fixed frames add up to a 320-point row: 106 + 108 = 214 and 214 + 106 = 320. The second
    // label takes its arrow's full bounds, overlap included.
    if (n == 3) {
        // Three steps take fixed thirds of the screen rather than equal floors.
        stepViews_[1]->setFrame(ui::Rect(106, 0, overlap + 108, height));
        stepViews_[2]->setFrame(ui::Rect(214, 0, 106, height));
        for (std::size_t i = 1; i < 3; ++i) stepLabels_[i]->setFrame(stepViews_[i]->bounds());
    }
    setLeftImage(kit::stretchable(ui::Image::imageNamed("jiantou_left_selected.png"), 10, 0), Selected);
    setLeftImage(kit::stretchable(ui::Image::imageNamed("jiantou_left_unselected.png"), 10, 0), Unselected);
    setRightImage(kit::stretchable(ui::Image::imageNamed("jiantou_right_selected.png"), 25, 0), Selected);
    setRightImage(kit::stretchable(ui::Image::imageNamed("jiantou_right_unselected.png"), 25, 0), Unselected);
}

UCStepProgressView::~UCStepProgressView() = default;

void UCStepProgressView::dress(std::size_t i, bool selected) {
    const bool last = i + 1 == stepViews_.size();
    const auto& image = last ? (selected ? imgRightSelected_ : imgRightUnSelected_)
                             : (selected ? imgLeftSelected_ : imgLeftUnSelected_);
    stepViews_[i]->setImage(image);
    stepLabels_[i]->setTextColor(selected ? uclook::kStepTitleCurrent : uclook::kStepTitle);
}

void UCStepProgressView::setStep(unsigned s) {
    // step_ starts at 0 and changes only after this test, so it stays a valid index; on an empty
    // row every call ends here.
    if (s >= stepViews_.size()) return;
    dress(step_, false);
    step_ = s;
    dress(step_, true);
}

void UCStepProgressView::setLeftImage(std::shared_ptr<const ui::Image> image, int state) {
    if (state == Selected)
        imgLeftSelected_ = std::move(image);
    else if (state == Unselected)
        imgLeftUnSelected_ = std::move(image);
    else
        return;
    // Comparing i + 1 avoids size() - 1, which would wrap round to a huge number on an empty row.
    for (std::size_t i = 0; i + 1 < stepViews_.size(); ++i) stepViews_[i]->setImage(imgLeftUnSelected_);
    setStep(step_);
}

void UCStepProgressView::setRightImage(std::shared_ptr<const ui::Image> image, int state) {
    if (state == Selected)
        imgRightSelected_ = std::move(image);
    else if (state == Unselected)
        imgRightUnSelected_ = std::move(image);
    else
        return;
    if (!stepViews_.empty()) stepViews_.back()->setImage(imgRightUnSelected_);
    setStep(step_);
}

#pragma once
// A row of arrow-shaped step titles across the top of a step form, each arrow reaching under the
// next one, the current step highlighted.
#include <memory>
#include <string>
#include <vector>

#include "UI/Font.h"
#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui
class UCStepProgressView;

class UCStepProgressViewDataSource {
public:
    virtual ~UCStepProgressViewDataSource() = default;
    virtual std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) = 0;
    virtual ui::Font fontOfTitleInUCStepProgressView(UCStepProgressView& view) = 0;
    // How far each arrow reaches under the next.
    virtual double overlapWidthOfUCStepProgressView(UCStepProgressView& view) = 0;
};

class UCStepProgressView : public ui::View {
public:
    enum ImageState { Unselected = 0, Selected = 1 };

    // Builds the steps at once from the data source (not owned).
    UCStepProgressView(const ui::Rect& frame, UCStepProgressViewDataSource* dataSource);
    ~UCStepProgressView() override;
    std::string className() const override { return "UCStepProgressView"; }

    unsigned step() const { return step_; }
    // Highlights step `s`; a step out of range changes nothing.
    void setStep(unsigned s);

    // A left picture serves every step but the last, a right one the last; other states are ignored.
    void setLeftImage(std::shared_ptr<const ui::Image> image, int state);
    void setRightImage(std::shared_ptr<const ui::Image> image, int state);
    std::shared_ptr<const ui::Image> imgLeftSelected() const { return imgLeftSelected_; }
    std::shared_ptr<const ui::Image> imgLeftUnSelected() const { return imgLeftUnSelected_; }
    std::shared_ptr<const ui::Image> imgRightSelected() const { return imgRightSelected_; }
    std::shared_ptr<const ui::Image> imgRightUnSelected() const { return imgRightUnSelected_; }

    UCStepProgressViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UCStepProgressViewDataSource* d) { dataSource_ = d; }

    std::size_t numberOfSteps() const { return stepViews_.size(); }
    ui::ImageView& stepView(std::size_t i) const { return *stepViews_.at(i); }
    ui::Label& stepLabel(std::size_t i) const { return *stepLabels_.at(i); }

private:
    void dress(std::size_t i, bool selected);

    UCStepProgressViewDataSource* dataSource_;
    unsigned step_ = 0;
    std::shared_ptr<const ui::Image> imgLeftSelected_, imgLeftUnSelected_, imgRightSelected_, imgRightUnSelected_;
    std::vector<std::shared_ptr<ui::ImageView>> stepViews_;
    std::vector<std::shared_ptr<ui::Label>> stepLabels_;
};

#include "TrelvaneWorks/RZEditableViewController.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/View.h"

namespace {
constexpr ui::Point kButtonCentre{275, 395};
constexpr double kSlide = 0.3;  // the platform's default view-animation duration
}  // namespace

RZEditableViewController::RZEditableViewController()
    : editButton_(std::make_shared<ui::Button>(ui::Rect(0, 0, 85, 40), ui::ButtonType::Custom)),
      rightLabel_(std::make_shared<ui::Label>(ui::Rect(40, 0, 40, 40))) {
    editButton_->setCenter(kButtonCentre);
    editButton_->setBackgroundImage(ui::Image::imageNamed("edit_mode_button.png"));
    editButton_->addTarget(this, [this] { editButtonTapped(); }, ui::ControlEventTouchUpInside);
    rightLabel_->setFont(ui::Font::systemFontOfSize(12));
    rightLabel_->setBackgroundColor(ui::Color::clear());
    rightLabel_->setTextColor(ui::Color::whiteColor());
    rightLabel_->setHighlightedTextColor(ui::Color::lightGray());
    rightLabel_->setTextAlignment(ui::TextAlignment::Left);
    rightLabel_->setText(fnd::localizedString("Edit"));
    editButton_->addSubview(rightLabel_);
}

void RZEditableViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->addSubview(editButton_);
}

void RZEditableViewController::editButtonTapped() { setEditing(!isEditing(), true); }

void RZEditableViewController::showEditButton(bool show, bool animated) {
    if (!animated) return editButton_->setHidden(!show);
    ui::View::beginAnimations();
    editButton_->setHidden(!show);
    ui::View::commitAnimations();
}

void RZEditableViewController::setEditing(bool editing, bool animated) {
    if (editing == isEditing()) return;
    ui::ViewController::setEditing(editing, animated);
    auto delegate = delegate_.lock();
    std::shared_ptr<ui::View> root = view();
    const double height = root->frame().height();
    std::weak_ptr<RZEditableViewControllerDelegate> weakDelegate = delegate;

    if (editing) {
        rightLabel_->setText(fnd::localizedString("Done"));
        editButton_->setBackgroundImage(ui::Image::imageNamed("complete_mode_button.png"));
        if (!delegate) return;
        auto offered = delegate->editView();
        if (!offered || !*offered) return;
        std::shared_ptr<ui::View> edit = *offered;
        if (edit != editView_.lock()) {
            if (auto old = editView_.lock()) old->removeFromSuperview();
            editView_ = edit;
            const ui::Size s = edit->frame().size;
            edit->setFrame(ui::Rect(0, height, s.width, s.height));
            root->addSubview(edit);
            root->bringSubviewToFront(editButton_.get());
        }
        const double h = edit->frame().height();
        if (animated) {
            ui::View::beginAnimations();
            ui::View::setAnimationDuration(kSlide);
            if (delegate->respondsToEditViewDidAppear())
                ui::View::setAnimationDidStopCallback([weakDelegate](const std::string&, bool, void*) {
                    if (auto d = weakDelegate.lock()) d->editViewDidAppear();
                });
        }
        editButton_->setCenter({kButtonCentre.x, kButtonCentre.y - h});
        edit->setFrame(ui::Rect(edit->frame().x(), height - h, edit->frame().width(), h));
        if (animated) ui::View::commitAnimations();
        return;
    }

    rightLabel_->setText(fnd::localizedString("Edit"));
    editButton_->setBackgroundImage(ui::Image::imageNamed("edit_mode_button.png"));
    auto edit = editView_.lock();
    if (!edit) return;
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(kSlide);
        if (delegate && delegate->respondsToEditViewDidDisappear())
            ui::View::setAnimationDidStopCallback([weakDelegate](const std::string&, bool, void*) {
                if (auto d = weakDelegate.lock()) d->editViewDidDisappear();
            });
    }
    editButton_->setCenter(kButtonCentre);
    edit->setFrame(ui::Rect(edit->frame().x(), height, edit->frame().width(), edit->frame().height()));
    if (animated) ui::View::commitAnimations();
}

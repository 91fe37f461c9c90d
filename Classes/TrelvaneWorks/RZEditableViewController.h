#pragma once
// A controller with an Edit/Done button near the bottom right that slides an edit view, supplied
// by a delegate, in from the bottom edge and out again.
#include <memory>
#include <optional>

#include "UI/ViewController.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

class RZEditableViewControllerDelegate {
public:
    virtual ~RZEditableViewControllerDelegate() = default;
    // The view to slide in; nullopt when the delegate does not answer.
    virtual std::optional<std::shared_ptr<ui::View>> editView() { return std::nullopt; }
    // The ends of the slides, heard only by delegates that answer them.
    virtual bool respondsToEditViewDidAppear() const { return false; }
    virtual void editViewDidAppear() {}
    virtual bool respondsToEditViewDidDisappear() const { return false; }
    virtual void editViewDidDisappear() {}
};

class RZEditableViewController : public ui::ViewController {
public:
    RZEditableViewController();
    std::string className() const override { return "RZEditableViewController"; }

    void viewDidLoad() override;
    void editButtonTapped();
    void showEditButton(bool show, bool animated);
    void setEditing(bool editing, bool animated) override;
    void setEditing(bool editing) { setEditing(editing, true); }

    const std::shared_ptr<ui::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }
    std::shared_ptr<ui::View> currentEditView() const { return editView_.lock(); }
    std::shared_ptr<RZEditableViewControllerDelegate> editableViewControllerDelegate() const { return delegate_.lock(); }
    void setEditableViewControllerDelegate(std::weak_ptr<RZEditableViewControllerDelegate> d) { delegate_ = std::move(d); }

private:
    std::shared_ptr<ui::Button> editButton_;
    std::shared_ptr<ui::Label> rightLabel_;
    std::weak_ptr<ui::View> editView_;  // the controller's view holds it
    std::weak_ptr<RZEditableViewControllerDelegate> delegate_;
};

#pragma once
// What an empty black list, white list or history filter shows: an image, a title, a hint of up
// to three lines and, for some kinds, an add button whose tap goes to the delegate.
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class CIListEmptyView;

class CIListEmptyViewDelegate {
public:
    virtual ~CIListEmptyViewDelegate() = default;
    virtual void cilistEmptyViewTappedAddAction(CIListEmptyView& view, ui::Button& button) = 0;
};

class CIListEmptyView : public ui::View {
public:
    // Kinds: 100 empty black list, 200 empty white list, 300 no history, 400 no black-list
    // blocks, 500 no stranger blocks, 600 no contact blocks.
    enum Kind { kBlack = 100, kWhite = 200, kHistory = 300, kHistoryBlack = 400, kHistoryStranger = 500, kHistoryContact = 600 };

    explicit CIListEmptyView(const ui::Rect& frame);
    std::string className() const override { return "CIListEmptyView"; }

    // Lays the view out and fills it for the kind (the parts are made on the first call).
    void setListType(int kind);
    int listType() const { return listType_; }
    CIListEmptyViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CIListEmptyViewDelegate* d) { delegate_ = d; }  // not owned

    const std::shared_ptr<ui::ImageView>& imgVLogo() const { return imgVLogo_; }
    const std::shared_ptr<ui::Label>& lbl1() const { return lbl1_; }
    const std::shared_ptr<ui::Label>& lbl2() const { return lbl2_; }
    const std::shared_ptr<ui::Button>& btnAdd() const { return btnAdd_; }

private:
    void _addVcardBtnTapped();
    std::shared_ptr<ui::ImageView> imgVLogo_;
    std::shared_ptr<ui::Label> lbl1_, lbl2_;
    std::shared_ptr<ui::Button> btnAdd_;
    CIListEmptyViewDelegate* delegate_ = nullptr;
    int listType_ = 0;
};

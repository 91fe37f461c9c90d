#pragma once
// The bar of buttons under a result card. Its style says which buttons it has: 2 "确定", 3
// "继续扫描", 4 "重新开启网络" and "取消", 5 "重新检测"; other styles have none.
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
}
class YKToolBarView;

// Every operation is optional.
class YKToolBarViewDelegate {
public:
    virtual ~YKToolBarViewDelegate() = default;
    virtual void continueScanWithToolBar(YKToolBarView*) {}
    virtual void openNetworkWithToolBar(YKToolBarView*) {}
    virtual void cancelWithToolBar(YKToolBarView*) {}
    virtual void openURLWithToolBar(YKToolBarView*) {}
    virtual void reOpenNetworkWithToolBar(YKToolBarView*) {}
};

class YKToolBarView : public ui::View {
public:
    YKToolBarView(const ui::Rect& frame, int style);
    std::string className() const override { return "YKToolBarView"; }

    int toolBarStyle() const { return toolBarStyle_; }
    ui::Button& scanBtn() const { return *scanBtn_; }
    ui::Button& cancelBtn() const { return *cancelBtn_; }
    YKToolBarViewDelegate* delegate() const { return delegate_; }
    void setDelegate(YKToolBarViewDelegate* d) { delegate_ = d; }  // not owned

    void layoutSubviews() override;
    // Sent by no button.
    void openURL();

private:
    int toolBarStyle_;
    std::shared_ptr<ui::Button> scanBtn_, cancelBtn_;
    YKToolBarViewDelegate* delegate_ = nullptr;
};

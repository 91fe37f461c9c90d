#pragma once
// The base of every vault view: a view with a background image view over the rectangle it was
// made with, growing with the view's height.
#include <memory>

#include "Foundation/Value.h"
#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

class ZadiviDavBaseView : public ui::View {
public:
    explicit ZadiviDavBaseView(const ui::Rect& frame);
    std::string className() const override { return "ZadiviDavBaseView"; }

    ui::ImageView& imgvBg() const { return *imgvBg_; }
    // Empty until set: no vault view draws a background of its own.
    void setBgImage(std::shared_ptr<const ui::Image> image);

    // Hooks a subclass may answer; nothing in the base sends them.
    virtual fnd::Value getDataWithInfo(const fnd::Value& info) { (void)info; return {}; }
    virtual void setData(const fnd::Value& data, const fnd::Value& info) { (void)data, (void)info; }

private:
    std::shared_ptr<ui::ImageView> imgvBg_;
};

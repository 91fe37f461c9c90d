#pragma once
// The base of the keeper's views: a background image view over the rectangle the view was made
// with, growing with the view's height (the vault's base view, under the keeper's name).
#include "ZadiviDav/Views/Base/ZadiviDavBaseView.h"

class BaseView : public ZadiviDavBaseView {
public:
    explicit BaseView(const ui::Rect& frame) : ZadiviDavBaseView(frame) {}
    std::string className() const override { return "BaseView"; }
};

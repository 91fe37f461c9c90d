#pragma once
// A row of the check-mark picker: the check mark on the left and the text beside it.
#include <memory>

#include "UI/View.h"

namespace ui {
class Label;
}

class SBPickViewCell : public ui::View {
public:
    explicit SBPickViewCell(const ui::Rect& frame);
    std::string className() const override { return "SBPickViewCell"; }

    ui::Label& lblContent() const { return *lblContent_; }
    ui::Label& lblFlag() const { return *lblFlag_; }

private:
    std::shared_ptr<ui::Label> lblContent_, lblFlag_;
};

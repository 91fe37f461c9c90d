#pragma once
// The body of a step form: an explanatory text, a table of titled fields and one wide action
// button, which the form places.
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Button;
class Label;
class TableView;
}  // namespace ui

class UCStepView : public ui::View {
public:
    explicit UCStepView(const ui::Rect& frame);
    ~UCStepView() override;
    std::string className() const override { return "UCStepView"; }

    ui::Label& lblIndicator() const { return *lblIndicator_; }
    ui::TableView& tv() const { return *tv_; }
    ui::Button& btn() const { return *btn_; }

private:
    std::shared_ptr<ui::Label> lblIndicator_;
    std::shared_ptr<ui::TableView> tv_;
    std::shared_ptr<ui::Button> btn_;
};

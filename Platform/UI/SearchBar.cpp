#include "UI/SearchBar.h"

#include "UI/Painter.h"

namespace ui {

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, kHeight)) {}

SearchBar::SearchBar(const Rect& frame) : View(Rect(frame.x(), frame.y(), frame.width(), kHeight)) {
    field_ = std::make_shared<TextField>();
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(Font::systemFontOfSize(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->clearButtonMode = TextFieldViewMode::WhileEditing;
    field_->autocorrectionType = TextAutocorrectionType::No;
    field_->setDelegate(this);
    // Every change of the field's text, whatever made it, is one change of the bar's.
    field_->addTarget(this, [this] {
        if (delegate_) delegate_->searchBarTextDidChange(*this, field_->text());
    }, ControlEventEditingChanged);
    addSubview(field_);
    layoutSubviews();
}

SearchBar::~SearchBar() {
    field_->setDelegate(nullptr);
    field_->removeTarget(this, ControlEventAllEvents);
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

void SearchBar::setFrame(const Rect& frame) { View::setFrame(Rect(frame.x(), frame.y(), frame.width(), kHeight)); }

void SearchBar::layoutSubviews() {
    Rect b = bounds();
    field_->setFrame(Rect(8, 8, b.width() - 16, kHeight - 16));
}

void SearchBar::drawRect(Painter& p, const Rect&) {
    Rect b = bounds();
    p.save();
    p.clipToRect(b);
    p.drawLinearGradient({Color::rgb255(212, 217, 223), Color::rgb255(177, 186, 196)}, {0, 1}, {0, 0}, {0, b.height()});
    p.restore();
    p.setFillColor(Color::rgb255(140, 150, 161));
    p.fillRect(Rect(0, b.height() - 1, b.width(), 1));
}

std::optional<bool> SearchBar::textFieldShouldReturn(TextField&) {
    if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
    return false;
}

}  // namespace ui

/*
 * Makes the parts shared by the question and reset forms, so that both look alike. Each function
 * returns a new, unattached view which the caller adds and positions; only prepare changes an
 * existing screen, and the two forms call it before adding anything.
 */
#include "ZadiviDav/Views/Entry/SafeQuestionFields.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/TextFieldWarning.h"

namespace safequestion {

std::shared_ptr<ui::Label> caption(const std::string& text) {
    auto l = std::make_shared<ui::Label>(ui::Rect(0, 0, 55, 44));
    l->setBackgroundColor(ui::Color::clear());
    l->setTextColor(ui::Color::black());
    l->setFont(ui::Font::boldSystemFontOfSize(15));
    l->setTextAlignment(ui::TextAlignment::Right);
    l->setText(text);
    // A caption longer than its 55 points shrinks to fit rather than losing its end.
    l->setAdjustsFontSizeToFitWidth(true);
    // Shrinking stops at 9. A caption about 91 points wide at size 15 just fits the 55 points (55
    // × 15 / 9); a longer one is still cut.
    l->setMinimumFontSize(9);
    return l;
}

std::shared_ptr<TextFieldWarning> field(const ui::Rect& frame, bool top, std::shared_ptr<ui::Label> label) {
    auto f = std::make_shared<TextFieldWarning>(frame);
    f->background = kit::stretchable(ui::Image::imageNamed(top ? "rounduprect.png" : "rounddownrect.png"), 12, 23);
    f->setBackgroundColor(ui::Color::clear());
    f->setFont(ui::Font::boldSystemFontOfSize(15));
    f->textColor = ui::Color::black();
    f->autocorrectionType = ui::TextAutocorrectionType::No;
    // The label is taken by value, so moving it here leaves a caller's own pointer intact.
    f->setLeftView(std::move(label));
    f->leftViewMode = ui::TextFieldViewMode::Always;
    return f;
}

std::shared_ptr<ui::Button> okButton(const ui::Rect& frame) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_click.png"), 7, 0));
    b->setTitle(fnd::localizedString("OK"));
    b->setTitleColor(ui::Color::rgb255(34, 115, 7));  // (50, 170, 10) darkened to read at 4.5:1
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
    return b;
}

void prepare(ui::View& view, ui::View& bottomBar) {
    // The bar is a subview the base class has already put in place, so it is detached rather than
    // left unbuilt.
    bottomBar.removeFromSuperview();
    view.setBackgroundColor(ui::Color::rgb255(243, 248, 247));
}

}  // namespace safequestion

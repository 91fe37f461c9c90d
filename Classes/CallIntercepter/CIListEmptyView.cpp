/*
 * Builds the placeholder shown for an empty list and refills it whenever its kind changes. The
 * constructor sets only a background, so the view stays blank until setListType() runs; that call
 * makes the parts once, lays them out again each time and copies texts and image from the matching
 * row of a constant table. A tap on the button is passed to the delegate together with the view
 * and the button.
 */
#include "CallIntercepter/CIListEmptyView.h"

#include "AppShell/SysUtils.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
struct KindText {
    int kind;
    const char* image;
    const char* title;
    const char* hint;
    const char* button;  // null: the button keeps its title and visibility; empty: hidden
};
// Differs from kHistoryHint in one character: the comma ending the second line is half-width here
// and full-width there.
constexpr const char* kBlackHint = "添加号码至黑名单，\n设置拦截模式为只拦截黑名单时,\n可以拦截来电。";
constexpr const char* kHistoryHint = "添加号码至黑名单，\n设置拦截模式为只拦截黑名单时，\n可以拦截来电。";
// Kinds 100 and 200 leave the button as the last kind set it: 500 followed by 100 keeps it hidden.
constexpr KindText kKinds[] = {
    {100, "list_black_empty_icon.png", "黑名单为空", kBlackHint, nullptr},
    {200, "list_white_empty_icon.png", "白名单为空",
     "添加号码至白名单，\n设置拦截模式为只接受白名单号码时，\n可只接受白名单号码来电。", nullptr},
    {300, "anzhai_history_none.png", "拦截记录为空", kHistoryHint, "添加黑名单"},
    {400, "anzhai_history_none.png", "黑名单拦截记录为空", kHistoryHint, "添加黑名单"},
    {500, "anzhai_history_none.png", "陌生人拦截记录为空", "将设置拦截模式为“只接受联系人”时，\n可以拦截全部陌生来电。", ""},
    {600, "anzhai_history_none.png", "联系人拦截记录为空", "将拦截模式设置为“全部拦截”时，\n可以拦截包括联系人在内的全部来电。", ""},
};
}  // namespace

CIListEmptyView::CIListEmptyView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::rgb255(247, 249, 250));
}

void CIListEmptyView::setListType(int kind) {
    listType_ = kind;
    // The logo stands for all four parts: they are made together, so testing one is enough, and a
    // second call adds no duplicate subviews.
    if (!imgVLogo_) {
        imgVLogo_ = std::make_shared<ui::ImageView>();
        lbl1_ = std::make_shared<ui::Label>();
        lbl1_->setFont(ui::Font::boldSystemFontOfSize(18));
        lbl1_->setTextAlignment(ui::TextAlignment::Center);
        lbl2_ = std::make_shared<ui::Label>();
        lbl2_->setFont(ui::Font::boldSystemFontOfSize(13));
        lbl2_->setTextColor(ui::Color::white(0.42));  // a light grey, darkened to read at 4.5:1
        lbl2_->setTextAlignment(ui::TextAlignment::Center);
        lbl2_->setNumberOfLines(3);
        for (auto& l : {lbl1_, lbl2_}) l->setBackgroundColor(ui::Color::clear());
        btnAdd_ = std::make_shared<ui::Button>();
        btnAdd_->setBackgroundImage(ui::Image::imageNamed("list_add_empty_normal.png"));
        btnAdd_->setBackgroundImage(ui::Image::imageNamed("list_add_empty_click.png"), ui::ControlStateHighlighted);
        btnAdd_->titleLabel().setFont(ui::Font::systemFontOfSize(18));
        btnAdd_->setTitle("立即添加");
        btnAdd_->addTarget(this, [this] { _addVcardBtnTapped(); }, ui::ControlEventTouchUpInside);
        addSubview(imgVLogo_);
        addSubview(lbl1_);
        addSubview(lbl2_);
        addSubview(btnAdd_);
    }
    const bool tall = SysUtils::screenSize() == 1;
    // The top of the logo; the other parts hang from it at fixed distances. With 90 the title
    // starts at 205, the hint at 231 and the button at 299. Kind 400 sits higher: with 35 its
    // button starts at 244.
    const double y0 = kind == kHistoryBlack ? (tall ? 35 : 15) : (tall ? 90 : 45);
    imgVLogo_->setFrame(ui::Rect(100, y0, 110, 110));
    lbl1_->setFrame(ui::Rect(0, y0 + 115, 320, 24));
    lbl2_->setFrame(ui::Rect(35, y0 + 141, 260, 60));
    btnAdd_->setFrame(ui::Rect(86.5, y0 + 209, 145, 45));
    // A kind without a row here keeps the former texts and image, though the frames above have
    // already moved.
    for (const auto& k : kKinds) {
        if (k.kind != kind) continue;
        imgVLogo_->setImage(ui::Image::imageNamed(k.image));
        lbl1_->setText(k.title);
        lbl2_->setText(k.hint);
        if (k.button) {
            btnAdd_->setHidden(!*k.button);
            if (*k.button) btnAdd_->setTitle(k.button);
        }
    }
}

void CIListEmptyView::_addVcardBtnTapped() {
    if (delegate_) delegate_->cilistEmptyViewTappedAddAction(*this, *btnAdd_);
}

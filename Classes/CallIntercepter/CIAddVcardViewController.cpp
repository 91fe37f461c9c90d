#include "CallIntercepter/CIAddVcardViewController.h"

#include <cmath>

#include "AppShell/Helper.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CIListEntry.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/TableViewCell.h"

namespace {
constexpr int kMoveQuestionTag = 1;
}  // namespace

CIAddVcardViewController::CIAddVcardViewController() {
    tftPhoneNum_ = std::make_shared<ui::TextField>(ui::Rect(10, 10, 280, 30));
    tftPhoneNum_->setPlaceholder(fnd::localizedString("Telephone number"));
    tftPhoneNum_->setKeyboardType(ui::KeyboardType::PhonePad);
    tftPhoneDetail_ = std::make_shared<ui::TextField>(ui::Rect(10, 10, 280, 30));
    tftPhoneDetail_->setPlaceholder(fnd::localizedString("Contact describe"));
    for (auto& f : {tftPhoneNum_, tftPhoneDetail_}) {
        f->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
        f->setFont(ui::Font::systemFontOfSize(16));
        f->setDelegate(this);
    }
}

CIAddVcardViewController::~CIAddVcardViewController() {
    for (auto& f : {tftPhoneNum_, tftPhoneDetail_}) f->setDelegate(nullptr);
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void CIAddVcardViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 416));
    background->setImage(ui::Image::imageNamed("background.png"));
    view()->addSubview(background);
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 120), ui::TableViewStyle::Grouped);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setBackgroundView(nullptr);
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView_->setScrollEnabled(false);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);

    auto cancel = std::make_shared<ui::Button>(ui::Rect(10, 126, 145, 45));
    cancel->setBackgroundImage(ui::Image::imageNamed("add_cancel_normal.png"));
    cancel->setBackgroundImage(ui::Image::imageNamed("add_cancel_click.png"), ui::ControlStateHighlighted);
    cancel->setTitle("取消");
    cancel->setTitleColor(ui::Color::rgb255(116, 133, 143));
    cancel->addTarget(this, [this] { cancelBtnTapped(); }, ui::ControlEventTouchUpInside);
    auto save = std::make_shared<ui::Button>(ui::Rect(165, 126, 145, 45));
    save->setBackgroundImage(ui::Image::imageNamed("list_add_empty_normal.png"));
    save->setBackgroundImage(ui::Image::imageNamed("list_add_empty_click.png"), ui::ControlStateHighlighted);
    save->setTitle("确定");
    save->addTarget(this, [this] { saveBtnTapped(); }, ui::ControlEventTouchUpInside);
    for (auto& b : {cancel, save}) {
        b->titleLabel().setFont(ui::Font::systemFontOfSize(18));
        view()->addSubview(b);
    }
}

void CIAddVcardViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    tftPhoneNum_->becomeFirstResponder();
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setHideBackButtonItemAnimated(false);
        nav->setRightButton(nullptr, false);
        nav->setLeftButton(nullptr, false);
        nav->setTitle(fnd::localizedString("Add number"));
    }
}

std::shared_ptr<ui::TableViewCell> CIAddVcardViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "addVcardIdentifier");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->contentView().addSubview(ip.row == 0 ? tftPhoneNum_ : tftPhoneDetail_);
    return cell;
}

void CIAddVcardViewController::refuse(const char* message) {
    popups_.show(std::make_shared<ui::AlertView>("提示", message, nullptr, "确定"));
}

std::optional<bool> CIAddVcardViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange,
                                                                                      const std::string& replacement) {
    if (replacement.empty()) return true;
    if (&field == tftPhoneNum_.get()) {
        if (replacement.find_first_not_of(kNumberCharacters) != std::string::npos) {
            refuse("请输入正确的电话号码！");
            return false;
        }
        // The limit looks at the text already there, so a paste into a field one short of it passes.
        if (fnd::text::utf16Length(field.text()) >= kMaxNumberLength) {
            refuse("电话号码过长请重新输入！");
            return false;
        }
        return true;
    }
    const double length = std::ceil(double(Helper::textLength(field.text())) + double(Helper::textLength(replacement)));
    if (length >= kMaxDescriptionLength) {
        refuse("描述信息过长请修改！");
        return false;
    }
    return true;
}

void CIAddVcardViewController::close() { dismissViewControllerAnimated(true); }

void CIAddVcardViewController::cancelBtnTapped() { close(); }

void CIAddVcardViewController::saveBtnTapped() {
    const std::string typed = tftPhoneNum_->text();
    const std::string number = SysUtils::PhoneNumberFormat(typed);
    if (typed.empty() || number.empty()) {
        popups_.show(std::make_shared<ui::AlertView>("", typed.empty() ? "电话号码不能为空！" : "您输入的电话号码不规则！",
                                                     nullptr, fnd::localizedString("I understand")));
        return;
    }
    const int other = CIListEntry::otherList(listType_);
    if (CIListEntry::listHolding(number) == other) {
        pendingNumber_ = number;
        const char* question = listType_ == kCIListTypeBlack
                                   ? "白名单已存在该号码，继续添加将从白名单中删除此号码，继续吗？"
                                   : "黑名单已存在该号码，继续添加将从黑名单中删除此号码，继续吗？";
        auto alert = std::make_shared<ui::AlertView>("", question, this, fnd::localizedString("Cancel"),
                                                     std::vector<std::string>{"继续"});
        alert->setTag(kMoveQuestionTag);
        popups_.show(alert);
        return;
    }
    if (!CIListEntry::place(CIListEntry::make(number, "Desc", tftPhoneDetail_->text(), kCIJoinWayHandWork), listType_))
        return popups_.showSaveFailure();  // the entry stays on screen to try again
    close();
}

void CIAddVcardViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() != kMoveQuestionTag) return;
    // The place is looked up for the normalised number, as for a new entry.
    if (buttonIndex == 1 &&
        !CIListEntry::place(CIListEntry::make(pendingNumber_, "Desc", tftPhoneDetail_->text(), kCIJoinWayHandWork), listType_))
        return popups_.showSaveFailure();
    close();
}

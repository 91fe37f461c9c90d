/*
 * Runs one list screen on top of the shared store. arrayList_ is a reversed copy of the store's
 * rows, refreshed each time the screen appears; a deletion goes to the store first and reaches
 * arrayList_ and the table only if the store accepts it. A tap on a row stores its index, and the
 * action sheets that follow come back through one handler, which tells them apart by tag and uses
 * that index to call, text or delete. The empty view and the navigation bar's add button alternate
 * with the state of arrayList_.
 */
#include "CallIntercepter/CIListViewController.h"

#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/CIAddVcardViewController.h"
#include "CallIntercepter/CIListEntry.h"
#include "CallIntercepter/CIRowCell.h"
#include "CallIntercepter/CIScreenHost.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {
// Tags by which the labels of a reused cell are found again.
enum LabelTag { kMainLabel = 1001, kPlaceLabel = 1002, kSpareLabel = 1003, kWayLabel = 1004 };

double screenHeight() { return ui::Screen::mainScreen().bounds().height(); }

std::string withName(const std::string& number, const std::string& name) { return fnd::format("%@(%@)", {number, name}); }
}  // namespace

// Only the pointer to the title key is kept, so the text must outlive the controller, as a string
// literal does.
CIListViewController::CIListViewController(int listType, const char* titleKey) : listType_(listType), titleKey_(titleKey) {}

// The picker, empty view and table are shared and may outlive this controller, while their
// delegates are not owned; clearing them prevents calls into a destroyed object. The picker is
// cleared only if it still points here.
CIListViewController::~CIListViewController() {
    if (picker_ && picker_->peoplePickerDelegate() == this) picker_->setPeoplePickerDelegate(nullptr);
    if (emptyView_) emptyView_->setDelegate(nullptr);
    if (tblList_) {
        tblList_->setDelegate(nullptr);
        tblList_->setDataSource(nullptr);
    }
}

void CIListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    tblList_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, screenHeight() - 108), ui::TableViewStyle::Plain);
    tblList_->setBackgroundColor(ui::Color::rgb255(247, 249, 250));
    tblList_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tblList_->setDelegate(this);
    tblList_->setDataSource(this);
    view()->addSubview(tblList_);
    emptyView_ = std::make_shared<CIListEmptyView>(ui::Rect(0, 0, 320, screenHeight() - 113));
    emptyView_->setDelegate(this);
    emptyView_->setListType(listType_);
    // Added after the table, so it covers the table while it is visible.
    view()->addSubview(emptyView_);
}

void CIListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    CIScreenHost::showLogoWindow();
    auto& store = CIDataManager::shareCallIntercepterData();
    {
        // list() hands out a pointer, so the lock is held until setArrayList() has copied the rows
        // from it. The copies are shared pointers and keep the rows alive after the lock is
        // released.
        std::lock_guard g(store.mutex());
        setArrayList(store.list(listType_));
    }
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setTitle(fnd::localizedString(titleKey_));
        // The white list hides the container's back button (as the history does); the black list
        // and the Mode tab show it again.
        if (auto back = nav->leftButton()) back->setHidden(listType_ == kCIListTypeWhite);
    }
    // Comes after the reload above, because it decides by whether arrayList_ is empty.
    updateEmptyViewAndAddButton();
}

void CIListViewController::updateEmptyViewAndAddButton() {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!arrayList_.empty()) {
        emptyView_->setHidden(true);
        if (nav) nav->setRightButtonTitle(fnd::localizedString("Add"), this, [this] { addVcardBtnTapped(); });
    } else {
        emptyView_->setHidden(false);
        // With no entries the bar button goes away and the empty view's own button offers the same
        // add sheet.
        if (nav) nav->setRightButton(nullptr, false);
    }
}

void CIListViewController::setArrayList(const CIList* list) {
    if (!list) return;
    arrayList_.clear();
    arrayList_.reserve(std::max<std::size_t>(100, list->size()));
    // Stored A, B, C is shown as C, B, A, so a table row is an index into arrayList_ and not into
    // the store's list.
    arrayList_.assign(list->rbegin(), list->rend());
    // The table does not exist before viewDidLoad(); a list set earlier is simply kept.
    if (tblList_) tblList_->reloadData();
}

// The description wins over the name: number 123 with Desc "x" and Name "y" gives "123(x)". With
// neither, the bare number is shown, and without a number the line is empty.
std::string CIListViewController::mainLine(const fnd::Dictionary& entry) {
    const std::string number = CIListEntry::text(entry, "PhoneNumber");
    if (number.empty()) return {};
    if (auto desc = CIListEntry::text(entry, "Desc"); !desc.empty()) return withName(number, desc);
    if (auto name = CIListEntry::text(entry, "Name"); !name.empty()) return withName(number, name);
    return number;
}

std::string CIListViewController::placeLine(const fnd::Dictionary& entry) {
    const std::string number = CIListEntry::text(entry, "PhoneNumber");
    if (number.empty()) return {};
    // A named entry shows the place stored with it, even if that is empty; an unnamed one is
    // looked up again on each display.
    if (!CIListEntry::text(entry, "Desc").empty() || !CIListEntry::text(entry, "Name").empty())
        return CIListEntry::text(entry, "Location");
    return CallLocation::searchLocation(number);
}

std::shared_ptr<ui::TableViewCell> CIListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    static const std::string kIdentifier = "listCell";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        const ui::Color grey = ui::Color::white(0.42);  // a grey, darkened to read at 4.5:1
        cell = CIRowCell::make(ui::TableViewCellStyle::Default, kIdentifier, ui::Rect(10, 49, 300, 2), 0,
                               {{kMainLabel, {10, 3, 300, 25}, 16, false, ui::Color::darkGray(), true},
                                {kPlaceLabel, {10, 25, 210, 20}, 13, false, grey, true},
                                {kSpareLabel, {220, 4, 90, 20}, 12, true, grey},
                                {kWayLabel, {220, 25, 90, 20}, 12, true, grey}});
    }
    // A row outside the list gets its cell back without being filled, which keeps the index below
    // in range.
    if (ip.row < 0 || std::size_t(ip.row) >= arrayList_.size()) return cell;
    const fnd::Dictionary& entry = *arrayList_[std::size_t(ip.row)];
    CIRowCell::label(*cell, kMainLabel)->setText(mainLine(entry));
    CIRowCell::label(*cell, kPlaceLabel)->setText(placeLine(entry));
    CIRowCell::label(*cell, kSpareLabel)->setText("");
    if (auto* way = CIRowCell::label(*cell, kWayLabel)) {
        way->setText(CIListEntry::text(entry, "JoinWay"));
        // A reused cell may still have this label hidden from a swipe, so it is shown again here.
        way->setHidden(false);
    }
    return cell;
}

// The labels at the right, from x 220 to 310, make way for the delete button during a swipe and
// return when editing ends.
void CIListViewController::willBeginEditingRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    CIRowCell::setLabelsHidden(table, ip, {kSpareLabel, kWayLabel}, true);
}

void CIListViewController::didEndEditingRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    CIRowCell::setLabelsHidden(table, ip, {kSpareLabel, kWayLabel}, false);
}

void CIListViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) {
    if (style == ui::TableViewCellEditingStyle::Delete && ip.row >= 0) deleteEntryAtRow(std::size_t(ip.row));
}

void CIListViewController::deleteEntryAtRow(std::size_t row) {
    if (row >= arrayList_.size()) return;
    // A copy of the row's contents, so the entry passed to the store does not depend on the shared
    // row while the store changes.
    const fnd::Dictionary entry = *arrayList_[row];
    if (!CIDataManager::shareCallIntercepterData().removeContact(entry, listType_)) {
        tblList_->reloadData();  // the entry stays, as the store keeps it
        return popups_.showSaveFailure();
    }
    // Must precede the table's row deletion: the table takes its row count from arrayList_, which
    // has to be one shorter by then.
    arrayList_.erase(arrayList_.begin() + std::ptrdiff_t(row));
    tblList_->deleteRowsAtIndexPaths({ui::IndexPath::indexPathForRow(int(row), 0)}, ui::TableViewRowAnimation::Left);
    updateEmptyViewAndAddButton();
}

void CIListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // The sheet answers later, so the row is remembered as an index; a negative row becomes 0.
    // Users of the index check it against the list's size again.
    tagDidSelect_ = std::size_t(std::max(ip.row, 0));
    retainCell_ = table.cellForRowAtIndexPath(ip);
    table.deselectRowAtIndexPath(ip, true);
    // Delete takes button index 0, so Make Call is 1 and Send SMS is 2, as the handler for
    // kRowSheet expects.
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", this, fnd::localizedString("Cancel"), fnd::localizedString("Delete"),
        std::vector<std::string>{fnd::localizedString("Make Call"), fnd::localizedString("Send SMS")});
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->setTag(kRowSheet);
    popups_.show(sheet, ui::Application::sharedApplication().keyWindow());
}

// No value means the remembered row is now past the end of the list. An entry without a number
// still gives a value, the empty string.
std::optional<std::string> CIListViewController::rememberedNumber() const {
    if (tagDidSelect_ >= arrayList_.size()) return std::nullopt;
    return CIListEntry::text(*arrayList_[tagDidSelect_], "PhoneNumber");
}

void CIListViewController::doTel() {
    if (auto number = rememberedNumber()) phoneActions_.doTel(*number);
}

void CIListViewController::doSms() {
    if (auto number = rememberedNumber()) phoneActions_.doSms(*this, *number);
}

void CIListViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    switch (sheet.tag()) {
    case kAddSourceSheet:
        if (buttonIndex == 1) {
            auto add = std::make_shared<CIAddVcardViewController>();
            // The add screen has to know its target list before it is presented; it gets a
            // navigation controller of its own.
            add->setListType(listType_);
            if (auto* nav = navigationController())
                nav->presentViewController(std::make_shared<NavigationController>(add), true);
        } else if (buttonIndex == 0) {
            // Kept in a member so that the destructor can detach itself from a picker that is
            // still open.
            picker_ = std::make_shared<ui::PeoplePickerNavigationController>();
            picker_->setPeoplePickerDelegate(this);
            picker_->displayedProperties = {ui::kPersonPhoneProperty};
            presentViewController(picker_, true);
        }
        return;
    case kRowSheet:
        // Delete only asks here; the row goes when the second sheet, tagged kConfirmDeleteSheet,
        // answers with its button 0. Both sheets rely on the same remembered index.
        if (buttonIndex == 0) {
            const std::string main = tagDidSelect_ < arrayList_.size() ? mainLine(*arrayList_[tagDidSelect_]) : "";
            const char* format = listType_ == kCIListTypeBlack ? "%@ Removed from the BlackList?" : "%@ Removed from the WhiteList?";
            auto confirm = std::make_shared<ui::ActionSheet>(fnd::format(fnd::localizedString(format), {main}), this,
                                                             fnd::localizedString("Cancel"), fnd::localizedString("Delete"));
            confirm->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
            confirm->setTag(kConfirmDeleteSheet);
            popups_.show(confirm, ui::Application::sharedApplication().keyWindow());
        } else if (buttonIndex == 1) {
            doTel();
        } else if (buttonIndex == 2) {
            doSms();
        }
        return;
    case kConfirmDeleteSheet:
        if (buttonIndex == 0) deleteEntryAtRow(tagDidSelect_);
        return;
    default: return;
    }
}

void CIListViewController::addVcardBtnTapped() {
    // The destructive title is empty and takes no index, so the address book is button 0 and
    // manual input is button 1.
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", this, fnd::localizedString("Cancel"), "",
        std::vector<std::string>{fnd::localizedString("From AddressBook to add"), fnd::localizedString("Manual input")});
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->setTag(kAddSourceSheet);
    popups_.show(sheet, ui::Application::sharedApplication().keyWindow());
}

void CIListViewController::peoplePickerNavigationControllerDidCancel(ui::PeoplePickerNavigationController& picker) {
    picker.dismissViewControllerAnimated(true);
}

bool CIListViewController::shouldContinueAfterSelectingPerson(ui::PeoplePickerNavigationController& picker,
                                                              const ui::PickerPerson& person) {
    // Family name first, joined without spaces; missing parts simply add nothing.
    const std::string name = person.lastName + person.middleName + person.firstName;
    std::vector<std::string> phones;
    for (const auto& v : person.values)
        if (v.property == ui::kPersonPhoneProperty) phones.push_back(v.value);
    if (phones.empty()) {
        popups_.show(std::make_shared<ui::AlertView>("", "联系人号码为空", nullptr, fnd::localizedString("I understand")));
        // The picker stays open after the alert, so another person can be chosen.
        return false;
    }
    bool saved = true;
    for (const auto& phone : phones) {
        const std::string number = SysUtils::PhoneNumberFormat(phone);
        // A number with nothing left after formatting is skipped and does not count as a failure.
        if (number.empty()) continue;
        // place() stands left of && so that it runs for each number even after a failure. If the
        // first of two numbers is refused, the second is still tried, and saved ends as false.
        saved = CIListEntry::place(CIListEntry::make(number, "Name", name, kCIJoinWayContact), listType_) && saved;
    }
    // Closes even if some numbers were refused; those accepted remain on the list. arrayList_ is
    // untouched here and picks up the new entries when viewWillAppear() reads the store again.
    picker.dismissViewControllerAnimated(true);
    if (!saved) popups_.showSaveFailure();
    return false;
}

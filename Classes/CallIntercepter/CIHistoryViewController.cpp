/*
 * Shows the store's intercepted-call history as a filterable table and lets the user act on its
 * rows. _updateTableView() copies the history under the store's lock and sorts it into one array
 * per kind; the table, the counters, the empty view and the Edit button then read those arrays, so
 * they are refreshed after it. A tapped row is kept in dictSelectItem_ for the sheet and alert
 * callbacks that follow. Batch deletion runs on its own queue with a copy of the selection and a
 * shared stop flag, and hands its result back to the main thread.
 */
#include "CallIntercepter/CIHistoryViewController.h"

#include <algorithm>
#include <unordered_set>

#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterController.h"
#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/CIListEntry.h"
#include "CallIntercepter/CIRowCell.h"
#include "CallIntercepter/CIScreenHost.h"
#include "Foundation/Bundle.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {
// Height of the statistics bar, which is also where the table starts. The table's two heights
// differ by exactly this much: on a 568-point screen it spans 80 to 455 under the bar (568 - 193 =
// 375 high) and 0 to 455 in edit mode (568 - 113), so its bottom edge stays put.
constexpr double kBarHeight = 80;
constexpr const char* kDeletingText = "正在删除记录，请稍后……";

std::string field(const fnd::Dictionary& row, const char* key) { return CIListEntry::text(row, key); }

ui::Window* keyWindow() { return ui::Application::sharedApplication().keyWindow(); }

// Gives null when the screen has no navigation controller or has one of another class, so each
// caller tests the result before touching the title or buttons.
NavigationController* appNavigation(const ui::ViewController& vc) {
    return dynamic_cast<NavigationController*>(vc.navigationController());
}

// "yyyy-MM-dd HH:mm:ss" as "MM/dd HH:mm" (both read in one zone, so nothing shifts).
std::string shortTime(const std::string& date) {
    // Both formatters are built on the first call and reused for later rows. "2013-05-07 09:30:15"
    // becomes "05/07 09:30"; the year and the seconds are dropped.
    static const fnd::DateFormatter in = [] {
        fnd::DateFormatter f;
        f.setDateFormat("yyyy-MM-dd HH:mm:ss");
        f.setTimeZone(fnd::TimeZone::utc());
        return f;
    }();
    static const fnd::DateFormatter out = [] {
        fnd::DateFormatter f;
        f.setDateFormat("MM/dd HH:mm");
        f.setTimeZone(fnd::TimeZone::utc());
        return f;
    }();
    // A missing or malformed date gives an empty string, which leaves the time label blank.
    auto d = in.dateFromString(date);
    return d ? out.stringFromDate(*d) : std::string();
}
}  // namespace

CIHistoryViewController::CIHistoryViewController() = default;

CIHistoryViewController::~CIHistoryViewController() {
    // A batch still running stops after the record in hand; queued ones never start.
    *bIsViewDidDisappear_ = true;
    if (queue_) queue_->cancelAllOperations();
    // The observer blocks capture a raw this, so they have to be gone before the object is. A
    // token of 0 means nothing is registered.
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (backgroundObserver_) center.removeObserver(backgroundObserver_);
    if (activeObserver_) center.removeObserver(activeObserver_);
    // The edit toolbar and the loading overlay hang in the window, not in this screen's view, so
    // they would stay visible if they were not taken out here.
    if (imgvEdit_) imgvEdit_->removeFromSuperview();
    if (vLoading_) vLoading_->removeFromSuperview();
    // Delegates and the data source were set to a raw this. Other owners, such as the view tree,
    // may keep these views a little longer, so the pointers are cleared first.
    if (bsbView_) bsbView_->setDelegate(nullptr);
    if (emptyView_) emptyView_->setDelegate(nullptr);
    if (tblList_) {
        tblList_->setDelegate(nullptr);
        tblList_->setDataSource(nullptr);
    }
}

// Height used to place the edit toolbar, which lives in window coordinates. It comes from the
// screen class, while the table and the empty view are sized from the real screen bounds.
double CIHistoryViewController::screenHeightOfClass() const { return SysUtils::screenSize() == 1 ? 568 : 480; }

// Builds the views once. The edit toolbar is created here but joins no view until EditBtnTapped()
// puts it in the window. The empty view is added after the table and the bar, so it lies above
// them when shown.
void CIHistoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double H = ui::Screen::mainScreen().bounds().height();
    tblList_ = std::make_shared<ui::TableView>(ui::Rect(0, kBarHeight, 320, H - 193), ui::TableViewStyle::Plain);
    tblList_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tblList_->setDelegate(this);
    tblList_->setDataSource(this);
    view()->addSubview(tblList_);
    for (auto* a : {&marrayList_, &marrayBlack_, &marrayStranger_, &marrayContact_, &marrayEdit_}) a->reserve(100);

    bsbView_ = std::make_shared<CIBlockStatisticBarView>();
    bsbView_->setAutoresizingMask(0);
    bsbView_->setDelegate(this);
    view()->addSubview(bsbView_);

    imgvEdit_ = std::make_shared<ui::ImageView>(ui::Rect(0, screenHeightOfClass(), 320, 49));
    imgvEdit_->setImage(ui::Image::imageNamed("history_edit_bg.png"));
    imgvEdit_->setUserInteractionEnabled(true);
    btnSelectAll_ = std::make_shared<ui::Button>(ui::Rect(60, 0, 50, 49));
    btnSelectAll_->setTag(kSelectAllButton);
    lblSelectAll_ = std::make_shared<ui::Label>(ui::Rect(60, 30, 50, 19));
    lblSelectAll_->setTag(kSelectAllLabel);
    // Needs both the button and its label to exist, as it sets the image and the tap handler on
    // one and the text on the other.
    setSelectAllButton(true);
    auto del = std::make_shared<ui::Button>(ui::Rect(220, 0, 50, 49));
    del->setImage(ui::Image::imageNamed("history_delete_normal.png"));
    del->setImage(ui::Image::imageNamed("history_delete_click.png"), ui::ControlStateHighlighted);
    del->addTarget(this, [this] { DelBtnTapped(); }, ui::ControlEventTouchUpInside);
    auto delLabel = std::make_shared<ui::Label>(ui::Rect(220, 30, 50, 19));
    delLabel->setText(fnd::localizedString("Delete"));
    for (auto& l : {lblSelectAll_, delLabel}) {
        l->setFont(ui::Font::systemFontOfSize(11));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setTextColor(ui::Color::whiteColor());
        l->setBackgroundColor(ui::Color::clear());
        // The labels cover the lower part of their buttons (y 30 to 49 of 49). With interaction
        // off, a tap on the text still reaches the button.
        l->setUserInteractionEnabled(false);
    }
    imgvEdit_->addSubview(btnSelectAll_);
    imgvEdit_->addSubview(lblSelectAll_);
    imgvEdit_->addSubview(del);
    imgvEdit_->addSubview(delLabel);

    emptyView_ = std::make_shared<CIListEmptyView>(ui::Rect(0, 0, 320, H - 113));
    emptyView_->setDelegate(this);
    emptyView_->setListType(CIListEmptyView::kHistory);
    view()->addSubview(emptyView_);

    blockStatisticIndex_ = kFilterAll;
    isEditHistory_ = false;
    _updateBlockStatisticBar();
    observeBackground();
    *bIsViewDidDisappear_ = false;
}

// Can be called repeatedly: the previous observer is removed first, so there is one registration
// at a time and one call to didEnterBackground() for each notification.
void CIHistoryViewController::observeBackground() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (backgroundObserver_) center.removeObserver(backgroundObserver_);
    backgroundObserver_ = center.addObserver(ui::ApplicationDidEnterBackgroundNotification,
                                             [this](const fnd::Notification&) { didEnterBackground(); });
}

// Turns one button into a two-state toggle. With all true it reads "select all" and a tap runs
// EditAllBtnTapped(), which calls back here with false; the other handler does the reverse.
void CIHistoryViewController::setSelectAllButton(bool all) {
    const std::string stem = all ? "history_select_all_" : "history_select_none_";
    btnSelectAll_->setImage(ui::Image::imageNamed(stem + "normal.png"));
    btnSelectAll_->setImage(ui::Image::imageNamed(stem + "click.png"), ui::ControlStateHighlighted);
    // The old handler has to go before the new one is added, or a single tap would run both and
    // the selection would be filled and cleared at once.
    btnSelectAll_->removeTarget(this, ui::ControlEventTouchUpInside);
    btnSelectAll_->addTarget(this, [this, all] { all ? EditAllBtnTapped() : EditNoneBtnTapped(); },
                             ui::ControlEventTouchUpInside);
    lblSelectAll_->setText(all ? "全选" : "取消全选");
}

std::vector<CIRow>& CIHistoryViewController::arrayOfFilter(int filter) {
    switch (filter) {
    case kFilterBlack: return marrayBlack_;
    case kFilterStranger: return marrayStranger_;
    case kFilterContact: return marrayContact_;
    // Covers kFilterAll and any unknown value, so a caller gets a valid array whatever it passes.
    default: return marrayList_;
    }
}

// The const_cast only lets this share the switch in arrayOfFilter(); the result is const again. It
// refers to the live member, so a row needed after _updateTableView() or dropRecords() must be
// copied out first.
const std::vector<CIRow>& CIHistoryViewController::currentArray() const {
    return const_cast<CIHistoryViewController*>(this)->arrayOfFilter(blockStatisticIndex_);
}

// False for the "all" filter even when there are no records at all; callers test marrayList_
// separately for that.
bool CIHistoryViewController::filterKindIsEmpty() const {
    return blockStatisticIndex_ != kFilterAll && currentArray().empty();
}

// Shows Done in edit mode and Edit otherwise. With removeByRule the button disappears when the
// list, or the kind being shown, has no rows. That rule reads the arrays, so pass true only after
// they have been refreshed.
void CIHistoryViewController::setRightButton(bool removeByRule) {
    auto* nav = appNavigation(*this);
    if (!nav) return;
    if (removeByRule && (marrayList_.empty() || filterKindIsEmpty())) {
        nav->setRightButton(nullptr, false);
        return;
    }
    if (isEditHistory_)
        nav->setRightButtonTitle(fnd::localizedString("Done"), this, [this] { CancelBtnTapped(); });
    else
        nav->setRightButtonTitle(fnd::localizedString("Edit"), this, [this] { EditBtnTapped(); });
}

void CIHistoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    *bIsViewDidDisappear_ = false;
    if (auto* nav = appNavigation(*this)) {
        if (auto back = nav->leftButton()) back->setHidden(true);
        nav->setTitle(fnd::localizedString("History"));
    }
    setRightButton(false);
    _updateTableView();
    // Hidden first because _updateEmptyView() leaves the visibility alone when a kind filter has
    // rows. Without this, an empty view from an earlier state could stay over the table.
    emptyView_->setHidden(true);
    if (marrayList_.empty()) emptyView_->setHidden(false);
    setRightButton(true);
    if (activeObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(activeObserver_);
    activeObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidBecomeActiveNotification, [this](const fnd::Notification&) { _applicationBecomeActive(); });
    // Leaving the screen ends every observation; the one that stops a batch deletion comes back
    // with the screen (not only with the next activation).
    observeBackground();
    CIScreenHost::showLogoWindow();
    _updateEmptyView();
}

// Reloads when the app comes back, since the store may hold new records by then. In edit mode just
// the button is refreshed, so the rows and the marks on them do not move under the user.
void CIHistoryViewController::_applicationBecomeActive() {
    setRightButton(false);
    if (isEditHistory_) return;
    _updateTableView();
    emptyView_->setHidden(true);
    if (marrayList_.empty()) emptyView_->setHidden(false);
    setRightButton(true);
    observeBackground();
    *bIsViewDidDisappear_ = false;
    _updateEmptyView();
}

void CIHistoryViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (auto* token : {&backgroundObserver_, &activeObserver_}) {
        // Zeroed after removal so that neither the destructor nor observeBackground() tries to
        // remove the same token again.
        if (*token) center.removeObserver(*token);
        *token = 0;
    }
    endEditStatus();
}

void CIHistoryViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    *bIsViewDidDisappear_ = true;
}

// Works once per registration: it removes its own observer and raises the stop flag, so a running
// batch ends before its next record. observeBackground() arms it again.
void CIHistoryViewController::didEnterBackground() {
    if (backgroundObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(backgroundObserver_);
    backgroundObserver_ = 0;
    *bIsViewDidDisappear_ = true;
}

void CIHistoryViewController::autoToCallTotal() {
    if (isEditHistory_) return;
    blockStatisticIndex_ = kFilterAll;
    _updateTableView();
}

// Rebuilds the arrays from the store and then refreshes the table and the counters. The kind
// arrays hold the same row pointers as marrayList_, so a change to a record shows in each. The
// selection in marrayEdit_ and the empty view are left to the caller.
void CIHistoryViewController::_updateTableView() {
    for (auto* a : {&marrayList_, &marrayBlack_, &marrayStranger_, &marrayContact_}) a->clear();
    auto& store = CIDataManager::shareCallIntercepterData();
    {
        std::lock_guard g(store.mutex());
        if (const CIList* history = store.list(kCIListTypeHistory)) marrayList_.assign(history->begin(), history->end());
        // A record of some other kind stays in marrayList_ alone, so the counters need not add up.
        // Five records with two black, one stranger, one contact and one of another kind give 5,
        // 2, 1 and 1.
        for (const auto& record : marrayList_) {
            const std::string kind = field(*record, "InterceptType");
            if (kind == kCIInterceptBlackList) marrayBlack_.push_back(record);
            else if (kind == kCIInterceptStranger) marrayStranger_.push_back(record);
            else if (kind == kCIInterceptContact) marrayContact_.push_back(record);
        }
    }
    // The lock has been released by now, and has to be: cellForRowAtIndexPath() takes the same one
    // to read and set the read mark.
    if (tblList_) tblList_->reloadData();
    _updateBlockStatisticBar();
}

void CIHistoryViewController::_updateBlockStatisticBar() {
    // The bar does not exist before viewDidLoad(), while autoToCallTotal() can be called on the
    // screen earlier.
    if (!bsbView_) return;
    bsbView_->setTimesOfAll(unsigned(marrayList_.size()));
    bsbView_->setTimesOfBlack(unsigned(marrayBlack_.size()));
    bsbView_->setTimesOfStranger(unsigned(marrayStranger_.size()));
    bsbView_->setTimesOfContact(unsigned(marrayContact_.size()));
}

// Picks the text and the frame of the empty view. An empty history takes the whole area, covering
// the bar. An empty kind gets a frame that starts at y 80, so the bar stays in reach and the user
// can switch to another filter.
void CIHistoryViewController::_updateEmptyView() {
    const double H = ui::Screen::mainScreen().bounds().height();
    if (marrayList_.empty()) {
        emptyView_->setFrame(ui::Rect(0, 0, 320, H - 113));
        emptyView_->setListType(CIListEmptyView::kHistory);
        emptyView_->setHidden(false);
        return;
    }
    if (blockStatisticIndex_ == kFilterAll) {
        emptyView_->setFrame(ui::Rect(0, 0, 320, H - 113));
        emptyView_->setHidden(true);
        return;
    }
    emptyView_->setFrame(ui::Rect(0, kBarHeight, 320, H - 193));
    if (currentArray().empty()) {
        // The "all" filter has returned above, so the last branch can only be the contact filter.
        emptyView_->setListType(blockStatisticIndex_ == kFilterBlack     ? CIListEmptyView::kHistoryBlack
                                : blockStatisticIndex_ == kFilterStranger ? CIListEmptyView::kHistoryStranger
                                                                          : CIListEmptyView::kHistoryContact);
        emptyView_->setHidden(false);
    }
}

void CIHistoryViewController::blockStatisticBarTappedAtIndex(CIBlockStatisticBarView&, int tag) {
    // Relies on the Filter values being consecutive, 2000 to 2003; a new filter has to extend this
    // range and arrayOfFilter().
    if (tag < kFilterAll || tag > kFilterContact) return;
    emptyView_->setHidden(true);
    // Set before _updateTableView(), because the reload asks currentArray() for its rows. The
    // button and the empty view come last, as they depend on the new contents.
    blockStatisticIndex_ = tag;
    _updateTableView();
    setRightButton(true);
    _updateEmptyView();
}

void CIHistoryViewController::addVcardBtnTapped() {
    if (auto* container = dynamic_cast<CallIntercepterController*>(tabBarController()))
        container->openAddSheet(kCIListTypeBlack);
}

// Fills a new or reused cell for one record. Since cells are recycled between rows and modes, the
// colour, font and frames are set again on each pass. Building a cell also has a side effect: an
// unread record becomes read.
std::shared_ptr<ui::TableViewCell> CIHistoryViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    static const std::string kIdentifier = "historylistCell";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        const ui::Color grey = ui::Color::white(0.42);  // a grey, darkened to read at 4.5:1
        cell = CIRowCell::make(ui::TableViewCellStyle::Subtitle, kIdentifier, ui::Rect(10, 57, 300, 2), 10,
                               {{kNameLabel, {50, 5, 185, 25}, 16, false, grey, true},
                                {kPlaceLabel, {50, 30, 200, 20}, 13, false, grey, true},
                                {kTimeLabel, {225, 8, 85, 22}, 12, true, grey},
                                {kKindLabel, {225, 30, 85, 20}, 12, true, grey}});
        cell->detailTextLabel()->setFont(ui::Font::systemFontOfSize(13));
        cell->imageView()->setImage(ui::Image::imageNamed("icon_laidian_intercept.png"));
        auto check = std::make_shared<ui::ImageView>(ui::Rect(320, 16, 25, 25));
        check->setTag(kCheckBox);
        check->setImage(ui::Image::imageNamed("cell_checkbox_mormal.png"));
        cell->contentView().addSubview(check);
    }
    const auto& rows = currentArray();
    // Guards against a row that the current array no longer has; the cell is returned without new
    // contents.
    if (ip.row < 0 || std::size_t(ip.row) >= rows.size()) return cell;
    const CIRow& record = rows[std::size_t(ip.row)];
    auto& store = CIDataManager::shareCallIntercepterData();
    const std::string number = field(*record, "PhoneNumber");

    ui::Label* name = CIRowCell::label(*cell, kNameLabel);
    CIRowCell::label(*cell, kPlaceLabel)->setText(fnd::format("%@", {CallLocation::searchLocation(number)}));
    std::string known;
    auto black = store.contactOfBlackList(number);
    auto white = store.contactOfWhiteList(number);
    auto book = store.contactOfAdressBook(number);
    // The first non-empty text wins, in this order: black list description, black list name, white
    // list description, white list name, address book name. With an empty black list description,
    // black list name "A" and address book name "B", the row reads "number(A)".
    for (auto [entry, key] : {std::pair{&black, "Desc"}, std::pair{&black, "Name"}, std::pair{&white, "Desc"},
                              std::pair{&white, "Name"}, std::pair{&book, "Name"}}) {
        if (*entry && known.empty()) known = field(**entry, key);
    }
    name->setText(known.empty() ? number : fnd::format("%@(%@)", {number, known}));
    CIRowCell::label(*cell, kTimeLabel)->setText(shortTime(field(*record, "InterceptDate")));
    CIRowCell::label(*cell, kKindLabel)->setText(field(*record, "InterceptType"));

    bool unread;
    {
        // The deletion queue compares mirror rows under the store's lock.
        std::lock_guard g(store.mutex());
        // The mark is tested and set in one locked step, before the store is told. This pass still
        // draws the record in black at 18 points; the next time its cell is built it finds "YES"
        // and uses grey at 17.
        unread = field(*record, "HasRead") == "NO";
        if (unread) (*record)["HasRead"] = fnd::Value("YES");
    }
    if (unread) {
        name->setTextColor(ui::Color::black());
        name->setFont(ui::Font::systemFontOfSize(18));
        store.markReadHistoryItem(*record);
    } else {
        name->setTextColor(ui::Color::white(0.42));
        name->setFont(ui::Font::systemFontOfSize(17));
    }

    auto* check = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kCheckBox));
    // Rows are matched by pointer, not by content, so two calls from the same number are ticked
    // separately.
    const bool selected = std::find(marrayEdit_.begin(), marrayEdit_.end(), record) != marrayEdit_.end();
    // In edit mode the right-hand labels move 34 points left (225 to 191) and end at 276, which
    // frees room for the checkbox at 286 to 311. Otherwise the checkbox waits at x 320, just past
    // the right edge of the table.
    if (isEditHistory_) {
        name->setFrame(ui::Rect(50, 5, 151, 25));
        CIRowCell::label(*cell, kPlaceLabel)->setFrame(ui::Rect(50, 30, 166, 20));
        CIRowCell::label(*cell, kTimeLabel)->setFrame(ui::Rect(191, 8, 85, 22));
        CIRowCell::label(*cell, kKindLabel)->setFrame(ui::Rect(191, 30, 85, 20));
        check->setFrame(ui::Rect(286, 16, 25, 25));
        check->setImage(ui::Image::imageNamed(selected ? "cell_checkbox_click.png" : "cell_checkbox_mormal.png"));
    } else {
        name->setFrame(ui::Rect(50, 5, 185, 25));
        CIRowCell::label(*cell, kPlaceLabel)->setFrame(ui::Rect(50, 30, 200, 20));
        CIRowCell::label(*cell, kTimeLabel)->setFrame(ui::Rect(225, 8, 85, 22));
        CIRowCell::label(*cell, kKindLabel)->setFrame(ui::Rect(225, 30, 85, 20));
        check->setFrame(ui::Rect(320, 16, 25, 25));
    }
    return cell;
}

// The time and kind labels sit at the right edge, where the swipe's Delete button appears, so they
// are hidden until didEndEditingRowAtIndexPath() shows them again.
void CIHistoryViewController::willBeginEditingRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    CIRowCell::setLabelsHidden(table, ip, {kTimeLabel, kKindLabel}, true);
}

void CIHistoryViewController::didEndEditingRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    CIRowCell::setLabelsHidden(table, ip, {kTimeLabel, kKindLabel}, false);
}

// Deletes one swiped record: first from the store, then from the arrays, then from the table. If
// the store refuses, nothing has been dropped here, and the reload puts the row back as it was.
void CIHistoryViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) {
    if (style != ui::TableViewCellEditingStyle::Delete || isEditHistory_) return;
    const auto& rows = currentArray();
    if (ip.row < 0 || std::size_t(ip.row) >= rows.size()) return;
    // A copy of the row pointer, since rows refers to the live array and dropRecords() erases from
    // it.
    const CIRow record = rows[std::size_t(ip.row)];
    if (!CIDataManager::shareCallIntercepterData().removeContact(*record, kCIListTypeHistory)) {
        tblList_->reloadData();  // the record stays, as the store keeps it
        return popups_.showSaveFailure();
    }
    // Must precede deleteRowsAtIndexPaths(): the table asks numberOfRowsInSection() for the new
    // count, and it has to be one lower already.
    dropRecords({record});
    tblList_->deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Left);
    _updateBlockStatisticBar();
    emptyView_->setHidden(true);
    if (marrayList_.empty()) {
        emptyView_->setHidden(false);
        if (auto* nav = appNavigation(*this)) nav->setRightButton(nullptr, false);
    }
    // Other kinds may still have records here, but the filter in view has none left to edit, so
    // the button goes as well.
    if (filterKindIsEmpty())
        if (auto* nav = appNavigation(*this)) nav->setRightButton(nullptr, false);
    _updateEmptyView();
}

// Erases by address through a hash set, so a large batch needs one pass over each array instead of
// a search per record. The table and the counters are not refreshed here; the caller does that.
void CIHistoryViewController::dropRecords(const std::vector<CIRow>& records) {
    if (records.empty()) return;
    const std::unordered_set<const fnd::Dictionary*> gone = [&] {
        std::unordered_set<const fnd::Dictionary*> s;
        for (const auto& r : records) s.insert(r.get());
        return s;
    }();
    for (auto* a : {&marrayList_, &marrayBlack_, &marrayStranger_, &marrayContact_, &marrayEdit_})
        std::erase_if(*a, [&](const CIRow& r) { return gone.count(r.get()) != 0; });
}

// In edit mode a tap toggles the row's tick; otherwise it opens the action sheet. In both cases
// dictSelectItem_ holds on to the record, because the sheet and alert callbacks arrive later, when
// the arrays may have been rebuilt.
void CIHistoryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    const auto& rows = currentArray();
    if (ip.row < 0 || std::size_t(ip.row) >= rows.size()) return;
    const CIRow record = rows[std::size_t(ip.row)];
    auto cell = table.cellForRowAtIndexPath(ip);
    if (isEditHistory_) {
        table.deselectRowAtIndexPath(ip, false);
        dictSelectItem_ = record;
        auto it = std::find(marrayEdit_.begin(), marrayEdit_.end(), record);
        // Not found means this tap selects the row: the first tap adds it to marrayEdit_, the
        // second takes it out.
        const bool selected = it == marrayEdit_.end();
        if (selected) marrayEdit_.push_back(record);
        else marrayEdit_.erase(it);
        if (cell)
            if (auto* check = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kCheckBox)))
                check->setImage(ui::Image::imageNamed(selected ? "cell_checkbox_click.png" : "cell_checkbox_mormal.png"));
        return;
    }
    dictSelectItem_ = record;
    // The table may have no cell for the row; the record is still handled, just without the visual
    // change.
    if (cell) {
        if (auto* name = CIRowCell::label(*cell, kNameLabel)) {
            name->setTextColor(ui::Color::white(0.42));
            name->setFont(ui::Font::systemFontOfSize(17));
        }
    }
    const std::string number = field(*record, "PhoneNumber");
    // A withheld caller has no number to call, text or put on a list, so an alert takes the place
    // of the sheet.
    if (number == kCIWithheldNumber) {
        table.deselectRowAtIndexPath(ip, true);
        _showEmptyPhoneNumberAlert();
        return;
    }
    // The order of the titles is a contract with actionSheetClickedButtonAtIndex(): 0 calls, 1
    // texts, 2 removes from the black list for a black list record and adds to it for other kinds,
    // 3 adds to the white list. Change both places together.
    std::vector<std::string> titles = {fnd::localizedString("Make Call"), fnd::localizedString("Send SMS")};
    const std::string kind = field(*record, "InterceptType");
    if (kind == kCIInterceptBlackList) {
        // The record keeps its old kind even after the number has left the black list, so the
        // current list decides whether removal is offered.
        if (CIDataManager::shareCallIntercepterData().isOnBlackList(number)) titles.push_back(fnd::localizedString("从黑名单中删除"));
    } else if (!kind.empty()) {
        titles.push_back(fnd::localizedString("添加进黑名单"));
        titles.push_back(fnd::localizedString("添加进白名单"));
    }
    auto sheet = std::make_shared<ui::ActionSheet>("", this, fnd::localizedString("Cancel"), "", titles);
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->setTag(kRowSheet);
    popups_.show(sheet, keyWindow());
    table.deselectRowAtIndexPath(ip, true);
}

void CIHistoryViewController::_showEmptyPhoneNumberAlert() {
    popups_.show(std::make_shared<ui::AlertView>("", fnd::localizedString("Empty phone number you select"), nullptr,
                                                 fnd::localizedString("OK")));
}

void CIHistoryViewController::notice(const std::string& text, const std::string& button) {
    // The null delegate means that closing a notice does not reach
    // alertViewDidDismissWithButtonIndex(); that is kept for the questions.
    popups_.show(std::make_shared<ui::AlertView>("", text, nullptr, button));
}

void CIHistoryViewController::doTel() {
    if (dictSelectItem_) phoneActions_.doTel(field(*dictSelectItem_, "PhoneNumber"));
}

void CIHistoryViewController::doSms() {
    if (dictSelectItem_) phoneActions_.doSms(*this, field(*dictSelectItem_, "PhoneNumber"));
}

// Three outcomes: a number already on the wanted list gets a notice, one on the other list gets a
// question, and one on neither (holding is 0) is added at once. Yes to the question is carried out
// in alertViewDidDismissWithButtonIndex().
void CIHistoryViewController::offerListChange(int listType, const std::string& number) {
    const bool toBlack = listType == kCIListTypeBlack;
    const int holding = CIListEntry::listHolding(number);
    if (holding == listType) {
        notice(toBlack ? "该号码已存在黑名单中，不能重复添加" : "电话号码已存在白名单中，不能重复添加",
               fnd::localizedString("I understand"));
        return;
    }
    if (holding != 0) {
        auto question = std::make_shared<ui::AlertView>(
            "",
            toBlack ? "白名单已存在该号码，继续添加将从白名单中删除此号码，继续吗？"
                    : "黑名单已存在该号码，继续添加将从黑名单中删除此号码，继续吗？",
            this, fnd::localizedString("Cancel"), std::vector<std::string>{"继续"});
        // The tag is all that carries the target list over to the answer; the number is read again
        // from dictSelectItem_.
        question->setTag(toBlack ? kMoveToBlackQuestion : kMoveToWhiteQuestion);
        popups_.show(question);
        return;
    }
    auto book = CIDataManager::shareCallIntercepterData().contactOfAdressBook(number);
    // The address book name becomes the entry's description, or an empty text when the number is
    // not in the book.
    if (!CIListEntry::place(CIListEntry::make(number, "Desc", book ? field(*book, "Name") : "", kCIJoinWayHistory), listType))
        return popups_.showSaveFailure();
    notice(toBlack ? "已成功添加进黑名单" : "已成功添加进白名单", fnd::localizedString("Confirm"));
}

void CIHistoryViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (sheet.tag() != kRowSheet || !dictSelectItem_ || buttonIndex == sheet.cancelButtonIndex()) return;
    const std::string number = field(*dictSelectItem_, "PhoneNumber");
    const std::string kind = field(*dictSelectItem_, "InterceptType");
    auto& store = CIDataManager::shareCallIntercepterData();
    if (buttonIndex == 0) return doTel();
    if (buttonIndex == 1) return doSms();
    if (kind == kCIInterceptBlackList) {
        if (buttonIndex != 2) return;
        // Looked up again at the time of the tap: if the entry has left the list while the sheet
        // was open, there is nothing to remove and no message appears.
        if (auto entry = store.contactOfBlackList(number)) {
            if (!store.removeContact(*entry, kCIListTypeBlack)) return popups_.showSaveFailure();
            notice("已从黑名单移除", "知道了");
        }
        return;
    }
    if (kind.empty()) return;
    if (buttonIndex == 2) offerListChange(kCIListTypeBlack, number);
    else if (buttonIndex == 3) offerListChange(kCIListTypeWhite, number);
}

void CIHistoryViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Each question has a cancel button and one other, and index 1 is that other one. Any other
    // index leaves everything unchanged.
    if (buttonIndex != 1) return;
    switch (alert.tag()) {
    case kMoveToBlackQuestion:
    case kMoveToWhiteQuestion: {
        if (!dictSelectItem_) return;
        const bool toBlack = alert.tag() == kMoveToBlackQuestion;
        const std::string number = field(*dictSelectItem_, "PhoneNumber");
        auto book = CIDataManager::shareCallIntercepterData().contactOfAdressBook(number);
        if (!CIListEntry::place(CIListEntry::make(number, "Desc", book ? field(*book, "Name") : "", kCIJoinWayHistory),
                                toBlack ? kCIListTypeBlack : kCIListTypeWhite))
            return popups_.showSaveFailure();
        notice(toBlack ? "已成功添加进黑名单" : "已成功添加进白名单", fnd::localizedString("Confirm"));
        return;
    }
    case kDeleteQuestion: startBatchDeletion(); return;
    default: return;
    }
}

// ---- Edit mode ----

void CIHistoryViewController::layoutFrames(bool edit) {
    // For H and h of 568, edit mode puts the bar at -81 to -1, just out of sight, stretches the
    // table over 0 to 455 and raises the toolbar to 519 to 568. Leaving edit mode puts the toolbar
    // at y 568, right below the screen.
    const double H = ui::Screen::mainScreen().bounds().height();
    const double h = screenHeightOfClass();
    bsbView_->setFrame(edit ? ui::Rect(0, -81, 320, 80) : ui::Rect(0, 0, 320, 80));
    tblList_->setFrame(edit ? ui::Rect(0, 0, 320, H - 113) : ui::Rect(0, kBarHeight, 320, H - 193));
    imgvEdit_->setFrame(edit ? ui::Rect(0, h - 49, 320, 49) : ui::Rect(0, h, 320, 49));
}

// Can still give null when the view is in no window and there is no key window; both callers
// check.
ui::Window* CIHistoryViewController::hostWindow() {
    // The window the screen is in: while an alert shows, the key window is the alert's own.
    if (ui::Window* w = view()->window()) return w;
    return keyWindow();
}

void CIHistoryViewController::EditBtnTapped() {
    // Attaches the toolbar on the first edit, or again if the screen has moved to another window.
    // It starts below the bottom edge so that the animation slides it up.
    if (ui::Window* w = hostWindow(); w && imgvEdit_->superview() != w) {
        imgvEdit_->setFrame(ui::Rect(0, screenHeightOfClass(), 320, 49));
        w->addSubview(imgvEdit_);
    }
    // Set before the button and the reload, since both read it: the button turns into Done and the
    // cells take their edit layout. EditNoneBtnTapped() does that reload and clears any earlier
    // selection.
    isEditHistory_ = true;
    setRightButton(false);
    ui::View::animate(0.3, [this] { layoutFrames(true); });
    EditNoneBtnTapped();
}

void CIHistoryViewController::EditAllBtnTapped() {
    setSelectAllButton(false);
    // Takes the rows of the current filter, not the whole history: with 3 black list records among
    // 10, it selects 3. Being a copy, the selection does not change when the arrays are rebuilt.
    marrayEdit_ = currentArray();
    tblList_->reloadData();
}

void CIHistoryViewController::EditNoneBtnTapped() {
    setSelectAllButton(true);
    marrayEdit_.clear();
    tblList_->reloadData();
}

void CIHistoryViewController::DelBtnTapped() {
    if (marrayEdit_.empty()) {
        notice("请先选择要删除的拦截记录，再执行删除。", "知道了");
        return;
    }
    auto question = std::make_shared<ui::AlertView>("", fnd::format("将删除%d条拦截记录，确认吗？", {int(marrayEdit_.size())}),
                                                    this, "取消", std::vector<std::string>{"确定"});
    question->setTag(kDeleteQuestion);
    popups_.show(question);
}

// Leaves edit mode, both from the Done button and after a batch deletion. The flag is cleared
// first so that the button, the frames and the reloaded cells all come out in normal layout.
void CIHistoryViewController::CancelBtnTapped() {
    isEditHistory_ = false;
    setRightButton(false);
    ui::View::animate(0.3, [this] { layoutFrames(false); });
    _updateTableView();
    if (marrayList_.empty()) {
        emptyView_->setHidden(false);
        if (auto* nav = appNavigation(*this)) nav->setRightButton(nullptr, false);
    } else {
        setRightButton(true);
    }
    _updateEmptyView();
}

// Leaves edit mode without animation, for a screen that is going away; viewWillAppear() sets the
// button again. viewDidLoad() creates the bar and the table before the toolbar, so testing the
// toolbar covers all three views that layoutFrames() moves.
void CIHistoryViewController::endEditStatus() {
    isEditHistory_ = false;
    if (imgvEdit_) layoutFrames(false);
    _updateTableView();
}

// ---- Batch deletion ----

void CIHistoryViewController::createIndicatorWithTypeLoading(const std::string& text) {
    // While an overlay is up, a further call changes its text and does not stack a second one.
    if (vLoading_) {
        if (auto* indicator = dynamic_cast<IndicatorView*>(vLoading_->viewWithTag(kLoadingIndicator)))
            indicator->setIndicator(text, true);
        return;
    }
    vLoading_ = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    vLoading_->setBackgroundColor(ui::Color::rgb255(100, 100, 100, 0.7));
    vLoading_->setTag(kLoadingOverlay);
    auto indicator = std::make_shared<IndicatorView>(ui::Rect(0, 0, 200, 49), IndicatorView::DarkBoxWithSpinner);
    indicator->setTag(kLoadingIndicator);
    vLoading_->addSubview(indicator);
    indicator->setIndicator(text, true);
    // Goes in the window and not in the screen's view, so that it also covers the navigation and
    // tab bars while records are being deleted.
    if (auto* w = hostWindow()) w->addSubview(vLoading_);
}

void CIHistoryViewController::hideLoadingView() {
    if (!vLoading_) return;
    if (auto* indicator = dynamic_cast<IndicatorView*>(vLoading_->viewWithTag(kLoadingIndicator))) indicator->stopAnimation();
    vLoading_->removeFromSuperview();
    vLoading_.reset();
}

// The count goes up when a batch is queued and comes down in the main-thread block that handles
// its result, so this stays true until then, not just until the store has finished.
bool CIHistoryViewController::isDeleting() const { return *pendingBatches_ > 0; }

// Static because it runs on the deletion queue and must not reach the screen's members. The local
// flag gives the store something to write to when the caller passes no allSaved.
std::vector<CIRow> CIHistoryViewController::removeHistoryListWithArray(CIDataManager& store, const std::vector<CIRow>& records,
                                                                         const std::atomic<bool>& stop, bool* allSaved) {
    bool saved = true;
    auto deleted = store.removeHistoryRecords(records, stop, saved);
    if (allSaved) *allSaved = saved;
    return deleted;
}

void CIHistoryViewController::startBatchDeletion() {
    // Weak, so that neither the posted block nor the job keeps a closed screen alive. The pointer
    // is to the base class, hence the casts after each lock().
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fnd::RunLoop::main().post([weak] {
        if (auto self = std::static_pointer_cast<CIHistoryViewController>(weak.lock()))
            self->createIndicatorWithTypeLoading(kDeletingText);
    });
    if (!queue_) {
        queue_ = std::make_shared<fnd::OperationQueue>("CIHistoryDeletion");
        // One at a time, so batches run in the order they were queued and never overlap.
        queue_->setMaxConcurrentOperationCount(1);
    }
    // The job holds only what it needs: the records, the stop flag and a way back that finds
    // nothing once the screen has gone. The screen's arrays change on the main thread only.
    ++*pendingBatches_;
    queue_->addOperation([store = &CIDataManager::shareCallIntercepterData(), records = marrayEdit_,
                          stop = bIsViewDidDisappear_, pending = pendingBatches_, weak] {
        bool saved = true;
        auto deleted = removeHistoryListWithArray(*store, records, *stop, &saved);
        fnd::performOnMainThread(
            [deleted = std::move(deleted), saved, pending, weak] {
                // Comes before the check for the screen: the counter is shared and has to come
                // down even if the screen has gone.
                --*pending;
                auto self = std::static_pointer_cast<CIHistoryViewController>(weak.lock());
                if (!self) return;
                // Holds just what was really deleted. If 10 records were selected and the job
                // stopped after 4, those 4 leave the arrays and the other 6 stay listed.
                self->dropRecords(deleted);
                // Ends edit mode and reloads from the store, which also refreshes the counters,
                // the button and the empty view. A failure message comes last, once the overlay is
                // down.
                self->CancelBtnTapped();
                self->hideLoadingView();
                if (!saved) self->popups_.showSaveFailure();
            },
            false);
    });
}

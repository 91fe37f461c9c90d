/*
 * Adds ticking and deleting of several rows to the vault's file lists. Rows reach deletion in two
 * ways, ticked in edit mode (checkRows_) or swiped one at a time (indexPathDelete_), and both pass
 * through the same action sheet to deleteRows. That removes the stored objects, directly or on a
 * queue, while items() stays unchanged, so the row numbers remain valid throughout.
 * finishDeleteRows then shortens items() and the table together and leaves edit mode. isEditing_
 * is the list's own mark for edit mode, kept apart from the table's, which a swipe can also set.
 */
#include "ZadiviDav/Controllers/SafeBoxCheckTableViewController.h"

#include <algorithm>

#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/SelectionStrip.h"
#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"

namespace {
using namespace vaultscreens;

const fnd::DispatchQueueRef& deleteQueue() {
    // Created on first use and shared by all lists of this kind.
    static const fnd::DispatchQueueRef q = fnd::DispatchQueue::create("vault.list.delete");
    return q;
}
}  // namespace

SafeBoxCheckTableViewController::SafeBoxCheckTableViewController() = default;

SafeBoxCheckTableViewController::~SafeBoxCheckTableViewController() {
    // The delayed hiding of the empty notice captures a raw this and must not run later.
    fnd::RunLoop::main().cancelPerforms(this);
    if (asDelete_) asDelete_->setDelegate(nullptr);
}

void SafeBoxCheckTableViewController::viewDidLoad() {
    SafeBoxTableViewController::viewDidLoad();
    BaseListView& list = listView();
    list.setBackgroundColor(ui::Color::whiteColor());
    btnBtm().addTarget(this, [this] { btnBtmClick(); }, ui::ControlEventTouchUpInside);
    list.setUpEditBtnWithTarget(this, [this] { btnEditClick(); }, ui::ControlEventTouchUpInside);
    // By default a table ignores taps while editing, and the ticks depend on
    // didSelectRowAtIndexPath being called then.
    list.tableView().allowsSelectionDuringEditing = true;

    const double h = list.bounds().height();
    const SelectionStrip strip = makeSelectionStrip(h);
    imgvSelectedNumBg_ = strip.strip;
    lblSelectedNum_ = strip.label;
    list.addSubview(imgvSelectedNumBg_);

    btnBtmLeft_ = std::make_shared<ui::Button>(ui::Rect(11, 7, 144, 34));
    btnBtmLeft_->setHidden(true);
    list.imgvBtm().addSubview(btnBtmLeft_);

    createLoadingViewWithIndicator(text("Delete your selected files..."), 0);
    // The loading view is built once here and kept hidden until a deletion has progress to show.
    hideLoadingView();
    indicatorvEmpty_ = std::make_shared<IndicatorView>(ui::Rect(0, 0, 200, 49), IndicatorView::DarkBoxWithImage);
    indicatorvEmpty_->setIndicator(text("Please select files"), false);
    indicatorvEmpty_->setCenter({list.bounds().midX(), list.bounds().midY()});
    indicatorvEmpty_->setHidden(true);
    list.addSubview(indicatorvEmpty_);
}

void SafeBoxCheckTableViewController::openFolder(int fileType, const char* defaultName) {
    auto& data = SafeBoxDataProvider::sharedSafeBoxDataProvider();
    auto dirs = data.getAllDirectoriesWithFileType(fileType, data.isSortedByAscending());
    // No list and an empty list are treated alike: the default folder is created and the list is
    // read again.
    if (!dirs || dirs->empty()) {
        data.createDirectory(defaultName, fileType);
        dirs = data.getAllDirectoriesWithFileType(fileType, data.isSortedByAscending());
    }
    // The last folder in the current sort order is opened. If creating one failed too, dirId_
    // keeps its former value.
    if (dirs && !dirs->empty()) dirId_ = dirs->back()->valueForKey("dirId").asInt();
}

void SafeBoxCheckTableViewController::showObjects(const std::vector<store::ObjectPtr>& objects) {
    items().assign(objects.begin(), objects.end());
    BaseListView& list = listView();
    if (items().empty()) {
        showGuideImage();
        if (list.btnEdit()) list.btnEdit()->setHidden(true);
    } else {
        hideGuideImage();
        if (list.btnEdit()) list.btnEdit()->setHidden(false);
        list.tableView().reloadData();
    }
}

store::ObjectPtr SafeBoxCheckTableViewController::objectAt(const std::any& item) {
    // The pointer form of any_cast gives null for an item of another type instead of throwing, and
    // the caller then gets a null object.
    const auto* object = std::any_cast<store::ObjectPtr>(&item);
    return object ? *object : nullptr;
}

void SafeBoxCheckTableViewController::btnEditClick() {
    if (isEditing_)
        endEditing();
    else
        beginEditing();
}

void SafeBoxCheckTableViewController::beginEditing() {
    btnBtmLeft_->setHidden(false);
    // Makes room for the left button. The two take 11 to 155 and 166 to 310 of a width of 320,
    // with a gap of 11.
    btnBtm().setFrame(ui::Rect(166, 7, 144, 34));
    beginEditingWithTableView(listView().tableView());
}

void SafeBoxCheckTableViewController::endEditing() {
    btnBtmLeft_->setHidden(true);
    // Alone again, the button is centred: 78.5 + 163 + 78.5 = 320.
    btnBtm().setFrame(ui::Rect(78.5, 7, 163, 34));
    if (items().empty() && listView().btnEdit()) listView().btnEdit()->setHidden(true);
    endEditingWithTableView(listView().tableView());
}

void SafeBoxCheckTableViewController::beginEditingWithTableView(ui::TableView& table) {
    // A row swiped earlier is forgotten, so it cannot be deleted in place of the ticked ones.
    indexPathDelete_.reset();
    // Set before the table enters editing, because editingStyleForRowAtIndexPath reads it and must
    // answer None by then.
    isEditing_ = true;
    // An open swipe already counts as editing for the table. It is closed first, so that the next
    // call really starts a new edit.
    if (table.isEditing()) table.setEditing(false, false);
    table.setEditing(true, true);
    if (auto* edit = listView().btnEdit()) edit->setTitle(text("Done"));
    const double h = view()->bounds().height();
    // The table starts at 44 and ends 49 above the bottom, together 93, less the strip that shows
    // the count. In a view 460 high it has 367 without the strip.
    table.setFrame(ui::Rect(0, 44, 320, h - 93 - SelectionStrip::kHeight));
    ui::View::animate(0.2, [this] { imgvSelectedNumBg_->setAlpha(1); });
}

void SafeBoxCheckTableViewController::endEditingWithTableView(ui::TableView& table) {
    isEditing_ = false;
    // Ticks are row numbers and mean nothing once the edit ends or rows have gone.
    checkRows_.clear();
    isAllSelected_ = false;
    table.setEditing(false, true);
    if (auto* edit = listView().btnEdit()) edit->setTitle(text("Edit"));
    table.setFrame(ui::Rect(0, 44, 320, view()->bounds().height() - 93));
    imgvSelectedNumBg_->setAlpha(0);
    lblSelectedNum_->setText("");
}

void SafeBoxCheckTableViewController::btnBtmClick() {
    // The button is also there outside edit mode, where this handler has nothing to do.
    if (!isEditing_) return;
    if (!checkRows_.empty())
        showDeleteActionSheet();
    else
        showEmptyIndicator();
}

void SafeBoxCheckTableViewController::showEmptyIndicator() {
    // A second press restarts the full second instead of letting the first timer cut the notice
    // short.
    fnd::RunLoop::main().cancelPerforms(this, "hideIndicatorEmpty");
    indicatorvEmpty_->setHidden(false);
    fnd::RunLoop::main().performAfter(this, "hideIndicatorEmpty", 1.0, [this] { hideIndicatorEmpty(); });
}

void SafeBoxCheckTableViewController::hideIndicatorEmpty() { indicatorvEmpty_->setHidden(true); }

void SafeBoxCheckTableViewController::initDeleteActionSheet() {
    // The sheet is made once and reused, so the text from deleteButtonTitle is the one it gave at
    // that time.
    if (!asDelete_) asDelete_ = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), text(deleteButtonTitle().c_str()));
}

void SafeBoxCheckTableViewController::showDeleteActionSheet() {
    initDeleteActionSheet();
    asDelete_->setDelegate(this);
    asDelete_->showInView(view().get());
}

std::shared_ptr<ui::TableViewCell> SafeBoxCheckTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath ip) {
    auto cell = getSafeBoxCheckListCellForTableView(table, ip);
    if (isEditing_ && &table == &listView().tableView())
        if (auto* check = dynamic_cast<SafeBoxCheckListCell*>(cell.get()))
            check->setIsCheckUp(isAllSelected_ || checkRows_.count(ip.row));
    return cell;
}

void SafeBoxCheckTableViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // The tick shows the choice, so the table's own highlight is dropped at once.
    table.deselectRowAtIndexPath(ip, false);
    if (!isEditing_) return;
    const bool ticked = !checkRows_.count(ip.row);
    if (ticked)
        checkRows_.insert(ip.row);
    else
        checkRows_.erase(ip.row);
    // A row out of sight has no cell and the cast gives null. checkRows_ still holds the tick, and
    // cellForRowAtIndexPath draws it when the row comes back.
    if (auto* check = dynamic_cast<SafeBoxCheckListCell*>(table.cellForRowAtIndexPath(ip).get()))
        check->setCheckUp(ticked, true);
    // With 5 items the flag turns true at the fifth tick and false again as soon as one is taken
    // away.
    isAllSelected_ = checkRows_.size() == items().size();
    setSelectedNumber(int(checkRows_.size()));
}

std::optional<ui::TableViewCellEditingStyle> SafeBoxCheckTableViewController::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                                          ui::IndexPath) {
    // None leaves the ticks as the only marks in edit mode; Delete allows the swipe outside it.
    return isEditing_ ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

void SafeBoxCheckTableViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, ui::IndexPath ip) {
    // Nothing is deleted yet: the row is kept until the action sheet is answered.
    indexPathDelete_ = ip;
    showDeleteActionSheet();
}

std::optional<std::string> SafeBoxCheckTableViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, ui::IndexPath) {
    return text("Delete");
}

void SafeBoxCheckTableViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Button 0 is the delete button; Cancel or another sheet ends here.
    if (&sheet != asDelete_.get() || buttonIndex != 0) return;
    std::vector<ui::IndexPath> rows;
    // Ticked rows take precedence over a swiped one.
    if (!checkRows_.empty())
        for (int r : checkRows_) rows.push_back(ui::IndexPath::indexPathForRow(r, 0));
    else if (indexPathDelete_)
        rows.push_back(*indexPathDelete_);
    indexPathDelete_.reset();
    if (!rows.empty()) deleteRows(rows, false);
}

void SafeBoxCheckTableViewController::deleteRows(const std::vector<ui::IndexPath>& rows, bool inBackground) {
    // The rows as they are now; the list itself changes only on the main thread.
    std::vector<int> targetRows;
    for (const auto& ip : rows)
        if (ip.row >= 0 && ip.row < int(items().size())) targetRows.push_back(ip.row);
    if (!inBackground) {
        std::vector<int> deleted;
        for (std::size_t i = 0; i < targetRows.size(); ++i) {
            // A file that could not be deleted keeps its row but still counts in the progress, so
            // the number always reaches the total.
            if (deleteSavedObject(items()[std::size_t(targetRows[i])])) deleted.push_back(targetRows[i]);
            showDeleteProgressWithIndex(int(i + 1));
        }
        finishDeleteRows(deleted);
        return;
    }
    // The jobs are made here, on the main thread the rows' records belong to.
    std::vector<std::pair<int, std::function<bool()>>> targets;
    for (int r : targetRows) targets.emplace_back(r, savedObjectDeletion(items()[std::size_t(r)]));
    // The job holds a strong pointer, so the list stays alive until the last step even if the user
    // leaves the screen.
    auto self = std::static_pointer_cast<SafeBoxCheckTableViewController>(shared_from_this());
    deleteTask_ = beginBackgroundTaskOnQueue(deleteQueue(), [self, targets] {
        std::vector<int> deleted;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // A deletion job may be empty, and calling an empty function would throw; such a row
            // counts as not deleted.
            if (targets[i].second && targets[i].second()) deleted.push_back(targets[i].first);
            fnd::performOnMainThread([self, i] { self->showDeleteProgressWithIndex(int(i + 1)); }, true);
        }
        fnd::performOnMainThread(
            [self, deleted] {
                self->finishDeleteRows(deleted);
                self->endBackgroundTask(self->deleteTask_);
            },
            false);
    });
}

void SafeBoxCheckTableViewController::finishDeleteRows(const std::vector<int>& deleted) {
    std::vector<int> rows = deleted;
    // Sorted from high to low, so an erase does not shift rows still to go. From A B C D E, rows 3
    // and 1 leave A C E; erasing 1 first would then take E instead of D.
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows) items().erase(items().begin() + r);
    std::vector<ui::IndexPath> paths;
    for (int r : deleted) paths.push_back(ui::IndexPath::indexPathForRow(r, 0));
    ui::TableView& table = listView().tableView();
    // The paths carry the row numbers from before the deletion, as the table expects, while
    // items() must already be shorter, because the table checks the new count.
    if (!paths.empty()) table.deleteRowsAtIndexPaths(paths, ui::TableViewRowAnimation::Fade);
    // Runs after a swipe as well, and clears ticks whose numbers no longer fit the shortened list.
    endEditing();
    if (items().empty())
        showGuideImage();
    else
        hideGuideImage();
    // endEditing only hides the button for an empty list; this also shows it for one that still
    // has rows.
    if (auto* edit = listView().btnEdit()) edit->setHidden(items().empty());
    setLoadingViewIndicator(text("Delete Completed"), false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The final message stays for a second. The weak pointer lets the list go in the meantime.
    fnd::RunLoop::main().postAfter(1.0, [weak] {
        if (auto self = std::static_pointer_cast<SafeBoxCheckTableViewController>(weak.lock())) self->hideLoadingView();
    });
}

void SafeBoxCheckTableViewController::showBottomDeleteFace() {
    // Only the look changes here; a press still goes to btnBtmClick.
    setBarButtonFace(btnBtm(), "btn_red.png", "btn_icon_del.png", "Delete", true);
}

void SafeBoxCheckTableViewController::setUpBottomLeftFace(const char* icon, const char* title) {
    // The left button is created in viewDidLoad, so this can be called only after that.
    setBarButtonFace(btnBtmLeft(), "btn_black.png", icon, title, true);
}

void SafeBoxCheckTableViewController::showBottomAddFace(const char* title) {
    ui::Button& b = btnBtm();
    setBarButtonFace(b, "btn_green.png", "btn_icon_add.png", title, false);
    // The same button serves both faces, so it is made usable here whatever state the delete face
    // left it in.
    b.setEnabled(true);
    b.setAlpha(1.0);
}

/*
 * Keeps the collected applications in memory and on disk, and shows them as a table with a delete
 * mode. The constructor loads the list, so the store answers before any view exists. Each change
 * is made in listData_ first, then recorded through file_, then shown by reloading the table.
 * Deleting from a row also tells the delegate; the append and remove methods called directly do
 * not. viewWillAppear brings the screen back to normal mode and picks the table or the empty
 * state.
 */
#include "AppAdvisor/FavoritesViewController.h"

#include <mutex>

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/FeedRequests.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Control.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"

namespace {

constexpr const char* kFavouriteRowIdentifier = "SoftTableViewCell";
// The strip above the table that holds the tip; viewDidLoad gives it to the table when there is no
// tip.
constexpr double kTipHeight = 35;

// The mutex guards the pointer alone, not the controller's list.
struct FavouritesInstance {
    std::mutex lock;
    std::shared_ptr<FavoritesViewController> controller;
};

FavouritesInstance& favouritesInstance() {
    // Made once and not deleted, so the pointer captured by the reset hook stays valid until the
    // process ends.
    static auto* instance = [] {
        auto* made = new FavouritesInstance;
        // Another sandbox has other favourites.
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard g(made->lock);
            made->controller.reset();
        });
        return made;
    }();
    return *instance;
}

}  // namespace

std::shared_ptr<FavoritesViewController> FavoritesViewController::sharedController() {
    auto& i = favouritesInstance();
    std::lock_guard g(i.lock);
    // The constructor reads the favourites file while the mutex is held. It must not ask for
    // sharedController() itself, since this mutex cannot be locked twice by one thread.
    if (!i.controller) i.controller = std::make_shared<FavoritesViewController>();
    return i.controller;
}

void FavoritesViewController::releasInstance() {
    auto& i = favouritesInstance();
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // controller's destructor runs with the mutex already free. A caller that still holds the
    // controller keeps it alive, while the next sharedController() makes a new one from the file.
    std::shared_ptr<FavoritesViewController> gone;
    std::lock_guard g(i.lock);
    gone.swap(i.controller);
}

FavoritesViewController::FavoritesViewController() {
    const double height = advisor::fourInch() ? 420 : 332;
    appListTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTipHeight, 320, height), ui::TableViewStyle::Plain);
    appListTableView_->setBackgroundColor(ui::Color::clear());
    appListTableView_->setDataSource(this);
    appListTableView_->setDelegate(this);
    file_ = std::make_unique<FavouritesFile>(getAppLogFilePath(), kKey);
    // A file that is missing or cannot be read gives an empty list here.
    listData_ = file_->load().value_or(Records<AppList>{});
}

FavoritesViewController::~FavoritesViewController() {
    // The table is shared and may outlive the controller, so its plain pointers back to this
    // object are cleared.
    appListTableView_->setDataSource(nullptr);
    appListTableView_->setDelegate(nullptr);
}

std::string FavoritesViewController::getConfigDirectory() { return advisor::configurationFolder(); }
std::string FavoritesViewController::getAppLogFilePath() { return fnd::path::join(getConfigDirectory(), kFileName); }

// Reads through a file object of its own, so neither listData_ nor the journal position kept in
// file_ changes. It answers with what is stored, not with what is in memory.
ListReply<AppList> FavoritesViewController::loadAppLogData() {
    return FavouritesFile(getAppLogFilePath(), kKey).load();
}

// Stores the given list without taking it over into listData_.
void FavoritesViewController::writeToFile(const Records<AppList>& list) {
    fnd::FileManager::createDirectory(getConfigDirectory());
    file_->writeWhole(list);
}

// Each change goes to the file's journal rather than rewriting the whole list (FavouritesFile).
void FavoritesViewController::appendAppInFavoritesAndSave(const std::shared_ptr<AppList>& record) {
    // A null record is ignored. There is no test for duplicates: a record already listed gets a
    // second row, so callers ask isAppInFavorites first if they want one.
    if (!record) return;
    listData_.insert(listData_.begin(), record);
    fnd::FileManager::createDirectory(getConfigDirectory());
    // The list goes along already changed, because file_ may choose to write it whole instead of
    // adding a journal entry.
    file_->inserted(listData_, record);
    appListTableView_->reloadData();
}

void FavoritesViewController::removeAppInFavoritesAndSave(const std::shared_ptr<AppList>& record) {
    std::vector<std::size_t> positions;
    // The positions are gathered before the erase and from the end backwards, because the journal
    // is replayed by erasing them one by one. With the record at 0 and 2 they are 2, 0: erasing 2
    // leaves 0 where it was, whereas erasing 0 first would move the other to 1.
    for (std::size_t i = listData_.size(); i-- > 0;)
        if (listData_[i] == record) positions.push_back(i);
    std::erase(listData_, record);
    fnd::FileManager::createDirectory(getConfigDirectory());
    file_->removedAt(listData_, positions);
    appListTableView_->reloadData();
}

void FavoritesViewController::removeAppidInFavoritesAndSave(std::int32_t appId) {
    std::erase_if(listData_, [&](const std::shared_ptr<AppList>& r) { return r && r->app_id == appId; });
    fnd::FileManager::createDirectory(getConfigDirectory());
    // The journal gets the identifier instead of positions; its replay applies the same test as
    // the erase above, so duplicates go in both.
    file_->removedAppId(listData_, appId);
    appListTableView_->reloadData();
}

bool FavoritesViewController::isAppInFavorites(std::int32_t appId) const {
    return std::any_of(listData_.begin(), listData_.end(), [&](const std::shared_ptr<AppList>& r) { return r && r->app_id == appId; });
}

void FavoritesViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    v->setBackgroundColor(advisor::pageBackground());
    setView(v);
}

void FavoritesViewController::viewDidLoad() {
    // Decided once, when the view loads, by whether there are favourites at that moment.
    if (!listData_.empty()) {
        auto tip = std::make_shared<ui::ImageView>(ui::Rect(9, 10, 18, 18));
        tip->setImage(ui::Image::imageNamed("zhuangji_list_download_tip.png"));
        view()->addSubview(tip);
        auto text = std::make_shared<ui::Label>(ui::Rect(30, 5, 300, 23));
        text->setText(advisor::text("Apptiptext"));
        text->setFont(ui::Font::systemFontOfSize(14));
        text->setTextColor(ui::Color::rgb255(68, 79, 81));
        text->setBackgroundColor(ui::Color::clear());
        view()->addSubview(text);
        auto line = std::make_shared<ui::ImageView>(ui::Rect(9, 32, 302, 2));
        line->setImage(ui::Image::imageNamed("line.png"));
        view()->addSubview(line);
    } else {
        // The table moves up by the tip's 35 points and grows by as much, so its lower edge stays
        // put: on a four-inch screen y 35 and height 420 become y 0 and height 455.
        const ui::Rect f = appListTableView_->frame();
        appListTableView_->setFrame(ui::Rect(f.x(), 0, f.width(), f.height() + kTipHeight));
    }
    view()->addSubview(appListTableView_);
}

void FavoritesViewController::viewWillAppear(bool) {
    auto* nav = dynamic_cast<NavigationController*>(advisor::navigationOf(parentController_));
    if (nav) {
        nav->setTitle(advisor::text("TabMyFavorites"));
        // A new button is made at each appearance, so it starts visible and with the edit title
        // even if the previous one was hidden or left in delete mode.
        editbutton_ = std::make_shared<CustomButton>(ui::Rect(0, 0, 52, 31));
        editbutton_->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
        editbutton_->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
        editbutton_->setTitle(advisor::text("EditButton"));
        editbutton_->setTitleColor(ui::Color::whiteColor());
        editbutton_->titleLabel().setFont(kit::heitiMedium(13));
        editbutton_->addTarget(this, [this] { onEditButtonTouched(); }, ui::ControlEventTouchUpInside);
        nav->setRightButton(editbutton_, false);
    }
    // Reset before the reload below, since cellForRowAtIndexPath gives each row its style from
    // this flag.
    isEditStyle_ = false;
    setRowsEditStyle(false);
    // Has to follow the making of the button, which it hides when the list is empty.
    showEmptyState(listData_.empty());
    appListTableView_->reloadData();
}

void FavoritesViewController::showEmptyState(bool empty) {
    if (empty) {
        if (editbutton_) editbutton_->setHidden(true);
        initErrorView();
        return;
    }
    // The empty view is dropped rather than hidden; initErrorView builds it again when needed.
    if (errorView_) {
        errorView_->removeFromSuperview();
        errorView_.reset();
    }
    appListTableView_->setHidden(false);
    if (isViewLoaded()) view()->setBackgroundColor(advisor::pageBackground());
}

void FavoritesViewController::initErrorView() {
    if (!errorView_) {
        errorView_ = std::make_shared<ui::Control>(ui::Rect(0, 49, 320, 367));
        errorView_->setBackgroundColor(ui::Color::clear());
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(115, 11, 90, 140));
        picture->setImage(ui::Image::imageNamed("shoucang_error.png"));
        errorView_->addSubview(picture);
        const std::pair<const char*, ui::Rect> lines[] = {{"Shoucang error", ui::Rect(60, 170, 200, 50)}, {"Shoucang tip", ui::Rect(30, 212, 260, 21)}};
        for (const auto& [key, f] : lines) {
            auto label = std::make_shared<ui::Label>(f);
            label->setText(advisor::text(key));
            label->setBackgroundColor(ui::Color::clear());
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setFont(ui::Font::fontWithName("System Bold", 17));
            label->setTextColor(advisor::darkGrey());
            errorView_->addSubview(label);
        }
    }
    // May be called repeatedly and before the view is loaded: the picture and texts are built
    // once, and are attached only when there is a view that does not hold them yet.
    if (isViewLoaded() && errorView_->superview() != view().get()) view()->addSubview(errorView_);
    appListTableView_->setHidden(true);
    if (isViewLoaded()) view()->setBackgroundColor(ui::Color::whiteColor());
}

void FavoritesViewController::setRowsEditStyle(bool animated) {
    // Reaches only the rows on screen; the others take the style when they are next set up. The
    // cast passes over the placeholder row of an empty list.
    for (auto& c : appListTableView_->visibleCells())
        if (auto* row = dynamic_cast<FavContentTableViewCell*>(c.get())) row->SetEditStyle(isEditStyle_, animated);
}

void FavoritesViewController::onEditButtonTouched() {
    isEditStyle_ = !isEditStyle_;
    if (editbutton_) editbutton_->setTitle(advisor::text(isEditStyle_ ? "EditFinishButton" : "EditButton"));
    setRowsEditStyle(true);
}

void FavoritesViewController::deleteItem(FavContentTableViewCell& cell) {
    // This reference keeps the record alive after it has left the list, as its identifier is still
    // needed for the delegate.
    auto record = cell.appItem();
    if (!record) return;
    removeAppInFavoritesAndSave(record);
    // Told after the removal, so a delegate that looks at the store finds the record gone.
    if (delegate_) delegate_->favoritesChange(record->app_id);
    // Delete mode stays on while rows remain, so that several can be deleted in turn; the last one
    // ends it.
    if (listData_.empty()) {
        if (editbutton_) editbutton_->setHidden(true);
        isEditStyle_ = false;
        showEmptyState(true);
    }
}

// An empty list still reports one row, which cellForRowAtIndexPath fills with the placeholder.
int FavoritesViewController::numberOfRowsInSection(ui::TableView&, int) { return listData_.empty() ? 1 : int(listData_.size()); }

std::shared_ptr<ui::TableViewCell> FavoritesViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    if (listData_.empty()) return advisor::noDataCell(table);
    auto cell = std::dynamic_pointer_cast<FavContentTableViewCell>(table.dequeueReusableCellWithIdentifier(kFavouriteRowIdentifier));
    if (!cell) cell = std::make_shared<FavContentTableViewCell>(ui::TableViewCellStyle::Default, kFavouriteRowIdentifier);
    // A reused cell still carries its former row's state, so delegate, record and style are all
    // set again, the style without animation.
    cell->setDeletedelegate(this);
    cell->setup(listData_[std::size_t(ip.row)]);
    cell->SetEditStyle(isEditStyle_, false);
    return cell;
}

void FavoritesViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    // Taps do nothing in delete mode or on the placeholder row, and the row is checked against the
    // list before it is used as an index.
    if (isEditStyle_ || listData_.empty() || std::size_t(ip.row) >= listData_.size()) return;
    advisor::pushDetails(advisor::navigationOf(parentController_), listData_[std::size_t(ip.row)]->app_id);
}

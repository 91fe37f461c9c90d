/*
 * Draws the table rows for applications, favourites and categories. Each constructor builds its
 * subviews once at fixed places, and the setup methods then only change their contents, because a
 * table reuses its cells for other records. The favourites cell builds on the application cell: it
 * hides the price badge and puts a download or a delete button there, according to the edit mode.
 * Remote pictures load after setup returns, and the stars are drawn in a later pass of the main
 * queue.
 */
#include "AppAdvisor/ContentTableViewCell.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/CatList.h"
#include "AppAdvisor/Dotting.h"
#include "AppAdvisor/TBInterface.h"
#include "AppShell/ServiceHosts.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"
#include "Net/Reachability.h"
#include "Net/URLEscape.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView+WebCache.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

// The clear background lets the row's selection colour show behind the text.
std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// The caps 22 and 9 are half of the 44 by 18 frame that the price badges and the favourites
// buttons share.
std::shared_ptr<const ui::Image> badge(const std::string& name) { return kit::stretchable(ui::Image::imageNamed(name), 22, 9); }

// A format with one "%@", filled.
std::string formatted(const std::string& format, const std::string& value) { return fnd::text::replaceAll(format, "%@", value); }

}  // namespace

ContentTableViewCell::ContentTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    softImage_ = std::make_shared<ui::ImageView>(ui::Rect(8, 10, 57, 57));
    softImage_->layer().setCornerRadius(8);
    softImage_->setClipsToBounds(true);
    contentView().addSubview(softImage_);
    nameLabel_ = rowLabel(ui::Rect(73, 8, 176, 21), 15, advisor::darkGrey());
    contentView().addSubview(nameLabel_);
    // Added before the price label, which has the same frame, so the text is drawn over the badge.
    priceImage_ = std::make_shared<ui::ImageView>(ui::Rect(250, 29, 44, 18));
    priceImage_->setImage(badge("jiaqian_mianfei.png"));
    priceImage_->setContentMode(ui::ContentMode::ScaleToFill);
    contentView().addSubview(priceImage_);
    priceLabel_ = rowLabel(ui::Rect(250, 29, 44, 18), 14, ui::Color::whiteColor());
    priceLabel_->setTextAlignment(ui::TextAlignment::Center);
    // A price such as "￥18.00" is wider than the badge: it shrinks rather than lose its end.
    priceLabel_->setAdjustsFontSizeToFitWidth(true);
    priceLabel_->setMinimumFontSize(9);
    contentView().addSubview(priceLabel_);
    downloadLabel_ = rowLabel(ui::Rect(73, 31, 100, 19), 14, advisor::grey());
    // Hidden because the stars occupy the same place from x 73 and y 31; setup still fills in its
    // text.
    downloadLabel_->setHidden(true);
    contentView().addSubview(downloadLabel_);
    sizeLabel_ = rowLabel(ui::Rect(73, 50, 150, 19), 14, advisor::grey());
    contentView().addSubview(sizeLabel_);
    scoreLabel_ = rowLabel(ui::Rect(170, 50, 100, 19), 14, advisor::grey());
    contentView().addSubview(scoreLabel_);
    // Stars are 16 wide and start every 17 points, at 73, 90, 107, 124 and 141, so the last one
    // ends at 157.
    for (int k = 0; k < 5; ++k) {
        starsArray_[std::size_t(k)] = std::make_shared<ui::ImageView>(ui::Rect(73 + 17 * k, 31, 16, 16));
        starsArray_[std::size_t(k)]->setImage(ui::Image::imageNamed("icon_star3.png"));
        contentView().addSubview(starsArray_[std::size_t(k)]);
    }
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(advisor::lightGrey());
    setSelectedBackgroundView(selected);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
}

// The record is stored before the null check: a null record clears appItem_, which setStars and
// the download button test, but leaves the labels as they were.
void ContentTableViewCell::setup(const std::shared_ptr<AppList>& record) {
    appItem_ = record;
    if (!record) return;
    freeType_ = record->feetype;
    const bool favourite = isFavouriteRow();
    switch (freeType_) {
        case 2:
        case 1:
            priceLabel_->setText(advisor::text(freeType_ == 2 ? "Limit" : "Free"));
            priceImage_->setImage(badge(freeType_ == 2 ? "jiaqian_xianmian.png" : "jiaqian_mianfei.png"));
            // White text needs the coloured badge behind it. A favourites row has no badge, so
            // there the text itself takes the colour, orange for limited-time and green for free.
            priceLabel_->setTextColor(!favourite ? ui::Color::whiteColor() : freeType_ == 2 ? advisor::orange() : advisor::green());
            priceImage_->setHidden(favourite);
            break;
        case 0:
            // Without its badge a white price would vanish on the row: it is orange in every row.
            priceLabel_->setText(TBInterface::GetPrice(record->price));
            priceLabel_->setTextColor(advisor::orange());
            priceImage_->setHidden(true);
            break;
        default: break;
    }
    nameLabel_->setText(record->name);
    downloadLabel_->setText(formatted(advisor::text("Download times:%@"), record->download));
    sizeLabel_->setText(formatted(advisor::text("Size:%@"), record->size));
    auto placeholder = ui::Image::imageNamed("list_icon_50.png");
    // An icon is either an address, loaded with the placeholder shown meanwhile, or the name of a
    // bundle image.
    if (fnd::text::hasPrefix(record->icon, "http")) {
        ui::setImageWithURL(*softImage_, net::addingPercentEscapes(record->icon), placeholder);
    } else {
        // A reused cell may still be loading the previous row's icon, which would otherwise arrive
        // later and replace this one.
        ui::cancelImageLoad(*softImage_);
        // An empty or unknown name gives null, and the placeholder is used instead.
        auto own = record->icon.empty() ? nullptr : ui::Image::imageNamedIfExists(record->icon);
        softImage_->setImage(own ? own : placeholder);
    }
    // The cell may be gone before the block runs, hence the weak pointer. setStars reads appItem_
    // at that moment, so a cell refilled in between shows the score of its newest record.
    std::weak_ptr<ui::View> weak = weak_from_this();
    fnd::DispatchQueue::main()->async([weak] {
        if (auto cell = std::static_pointer_cast<ContentTableViewCell>(weak.lock())) cell->setStars();
    });
}

// starLevels turns the score into one level for each of the five stars, and the level is the
// number in the picture's name: 3 selects "icon_star3.png".
void ContentTableViewCell::showStars(int score) {
    const auto levels = advisor::starLevels(score);
    for (std::size_t k = 0; k < 5; ++k) starsArray_[k]->setImage(ui::Image::imageNamed("icon_star" + std::to_string(levels[k]) + ".png"));
}

void ContentTableViewCell::setStars() {
    if (appItem_) showStars(appItem_->score);
}

// Fills the row from plain values instead of a record, under keys of its own such as "freetype"
// and "imagename". A missing "freetype" keeps the present kind and a missing score counts as 0.
// The price label, its badge and appItem_ are not touched.
void ContentTableViewCell::setUpWithDefaultData(const fnd::Value& d) {
    freeType_ = int(d["freetype"].asInt(freeType_));
    nameLabel_->setText(d["name"].asString(""));
    downloadLabel_->setText(formatted(advisor::text("Download times:%@"), d["downloadtimes"].asString("")));
    sizeLabel_->setText(formatted(advisor::text("Size:%@"), d["size"].asString("")));
    auto own = ui::Image::imageNamedIfExists(d["imagename"].asString(""));
    softImage_->setImage(own ? own : ui::Image::imageNamed("list_icon_50.png"));
    showStars(int(d["score"].asInt(0)));
}

// ---- Favourites -------------------------------------------------------------------------------

FavContentTableViewCell::FavContentTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ContentTableViewCell(style, reuseIdentifier) {
    // Builds either button in the same frame, where the badge would be, so only one of the two may
    // be visible at a time.
    auto button = [this](const char* normal, const char* pressed, const char* title, std::function<void()> action) {
        auto b = std::make_shared<ui::Button>(ui::Rect(251, 28, 44, 18));
        b->setBackgroundImage(badge(normal));
        b->setBackgroundImage(badge(pressed), ui::ControlStateHighlighted);
        b->setTitle(advisor::text(title));
        b->setTitleColor(ui::Color::whiteColor());
        b->titleLabel().setFont(ui::Font::systemFontOfSize(14));
        b->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
        contentView().addSubview(b);
        return b;
    };
    downbutton_ = button("jiaqian_mianfei.png", "jiaqian_mianfei_click.png", "DownloadData", [this] { onDownloadButtonTouched(); });
    // The price moves to the top right corner, since the button now takes its former place.
    priceLabel_->setFrame(ui::Rect(240, 8, 65, 21));
    deletebutton_ = button("jiaqian_xianmian.png", "jiaqian_xianmian_click.png", "DeleteData", [this] { onDeleteButtonTouched(); });
    deletebutton_->setHidden(true);
    priceImage_->setHidden(true);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

// Delete mode hides the price, the download button and the disclosure arrow and shows the delete
// button; leaving it reverses all of that. The base setup does not change these, so a reused cell
// stays in its last mode until this is called again.
void FavContentTableViewCell::SetEditStyle(bool deleteMode, bool animated) {
    auto apply = [&] {
        priceLabel_->setHidden(deleteMode);
        downbutton_->setHidden(deleteMode);
        deletebutton_->setHidden(!deleteMode);
    };
    if (animated) {
        ui::View::transitionWithView(priceLabel_.get(), 0.55, ui::AnimationOptionTransitionCrossDissolve, [&] { priceLabel_->setHidden(deleteMode); });
        ui::View::transitionWithView(downbutton_.get(), 0.55, ui::AnimationOptionTransitionCrossDissolve, [&] { downbutton_->setHidden(deleteMode); });
        // The delete button flips in from the right and, on leaving the mode, flips back from the
        // left.
        ui::View::transitionWithView(deletebutton_.get(), 0.55, deleteMode ? ui::AnimationOptionTransitionFlipFromRight : ui::AnimationOptionTransitionFlipFromLeft,
                                     [&] { deletebutton_->setHidden(!deleteMode); });
    }
    // Runs in both cases, so the final visibility is the same with and without animation.
    apply();
    setAccessoryType(deleteMode ? ui::TableViewCellAccessoryType::None : ui::TableViewCellAccessoryType::DisclosureIndicator);
}

// Tests the feed's host first: when it cannot be reached, a message appears and neither the dot
// nor the store page follows.
void FavContentTableViewCell::onDownloadButtonTouched() {
    const std::string host = ServiceHosts::baseURL(ServiceHosts::Service::AppFeed);
    if (net::Reachability::reachabilityWithHostName(host)->currentReachabilityStatus() == net::Reachability::NotReachable) {
        // Climbs to the topmost view so that the message is placed over the whole screen and not
        // inside this row.
        ui::View* root = this;
        while (root->superview()) root = root->superview();
        advisor::showToast(*root, advisor::text("NetError"));
        return;
    }
    if (!appItem_) return;
    // Reported only for users who take part in the user experience programme, and before openURL,
    // which can send the application to the background.
    if (advisor::joinsUserExperience()) Dotting::dot(appItem_->app_id);
    ui::Application::sharedApplication().openURL(appItem_->url);
}

// The cell removes nothing itself: the delegate receives the cell and decides what to delete.
// Without a delegate the touch has no effect.
void FavContentTableViewCell::onDeleteButtonTouched() {
    if (deletedelegate_) deletedelegate_->deleteItem(*this);
}

// ---- Categories -------------------------------------------------------------------------------

AlbumTableViewCell::AlbumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The picture starts at y 30 while the heading above it reaches down to 35, so the two overlap
    // by 5 points. The heading's views are added later and therefore lie on top.
    softImage_ = std::make_shared<ui::ImageView>(ui::Rect(10, 30, 300, 90));
    softImage_->setContentMode(ui::ContentMode::ScaleToFill);
    softImage_->setClipsToBounds(true);
    contentView().addSubview(softImage_);
    nameLabel_ = rowLabel(ui::Rect(70, 5, 250, 30), 18, advisor::darkGrey());
    // Replaces the clear background from rowLabel, so the name covers the strip of picture beneath
    // it.
    nameLabel_->setBackgroundColor(advisor::pageBackground());
    contentView().addSubview(nameLabel_);
    numbackImage_ = std::make_shared<ui::ImageView>(ui::Rect(10, 5, 50, 30));
    numbackImage_->setImage(ui::Image::imageNamed("jingpin_title.png"));
    numbackImage_->setContentMode(ui::ContentMode::Center);
    contentView().addSubview(numbackImage_);
    // Same frame as the title picture and added after it, so the number is drawn over it.
    numLabel_ = rowLabel(ui::Rect(10, 5, 50, 30), 13, ui::Color::whiteColor());
    numLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView().addSubview(numLabel_);
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
}

// As in the application row, a null category is stored but leaves the old contents showing.
void AlbumTableViewCell::setupdata(const std::shared_ptr<CatList>& category) {
    appItem_ = category;
    if (!category) return;
    numLabel_->setText(category->appnum + "款");
    nameLabel_->setText(category->name);
    // The category keeps the address raw, so it is escaped here, just before loading.
    if (fnd::text::hasPrefix(category->icon, "http"))
        ui::setImageWithURL(*softImage_, net::addingPercentEscapes(category->icon));
}

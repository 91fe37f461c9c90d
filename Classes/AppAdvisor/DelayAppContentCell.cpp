/*
 * Builds the card's views once in the constructor and refills them for each record, since the
 * pager reuses its cells. setupdelaycell stores the record, lays out one line of price, size and
 * stars from left to right, chooses the picture and leaves the star images to a block on the main
 * queue. The buttons work on the stored record: collecting changes its isCollected flag and the
 * shared favourites, downloading opens its url. The record is the same object as in the pager's
 * list, so a flag changed here is seen there too.
 */
#include "AppAdvisor/DelayAppContentCell.h"

#include <numbers>

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/Dotting.h"
#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/TBInterface.h"
#include "AppAdvisor/UIStrikeLable.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"
#include "Net/URLEscape.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView+WebCache.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

DelayAppContentCell::DelayAppContentCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    const bool tall = advisor::fourInch();
    // The pager turns its table by minus 90 degrees, so this view is turned by plus 90 and its
    // content ends up level. Card subviews are placed in this unturned 320-wide space; added to
    // contentView directly, they would lie on their side.
    upright_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, tall ? 400 : 320));
    upright_->setTransform(ui::Transform::rotation(std::numbers::pi / 2));
    upright_->setBackgroundColor(ui::Color::clear());
    contentView().addSubview(upright_);
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    selectionStyle = ui::TableViewCellSelectionStyle::None;

    background_ = std::make_shared<ui::ImageView>(ui::Rect(6, 10, 308, tall ? 360 : 305));
    background_->setImage(kit::stretchable(ui::Image::imageNamed("meiri_tuijian_bg.png"), 12, 15));
    upright_->addSubview(background_);
    softImage_ = std::make_shared<ui::ImageView>(ui::Rect(10, tall ? 75 : 60, 300, 125));
    softImage_->setContentMode(ui::ContentMode::ScaleToFill);
    softImage_->setClipsToBounds(true);
    softImage_->setBackgroundColor(ui::Color::rgb255(202, 218, 222));
    upright_->addSubview(softImage_);
    nameLabel_ = advisor::makeLabel(18, advisor::darkGrey());
    nameLabel_->setFrame(ui::Rect(20, tall ? 25 : 16, 200, 21));
    upright_->addSubview(nameLabel_);
    pricenumLabel_ = std::make_shared<UIStrikeLable>();
    pricenumLabel_->setFont(ui::Font::fontWithName("Helvetica-Oblique", 13));
    pricenumLabel_->setTextColor(advisor::orange());
    pricenumLabel_->setBackgroundColor(ui::Color::clear());
    upright_->addSubview(pricenumLabel_);
    priceLabel_ = advisor::makeLabel(13, advisor::orange());
    split1_ = advisor::makeLabel(16, advisor::darkGrey());
    split1_->setText("|");
    sizeLabel_ = advisor::makeLabel(13, advisor::darkGrey());
    split2_ = advisor::makeLabel(16, advisor::darkGrey());
    split2_->setText("|");
    for (auto& l : {priceLabel_, split1_, sizeLabel_, split2_}) upright_->addSubview(l);
    downloadLabel_ = advisor::makeLabel(14, advisor::grey());
    downloadLabel_->setFrame(ui::Rect(73, tall ? 61 : 31, 100, 19));
    downloadLabel_->setHidden(true);
    upright_->addSubview(downloadLabel_);
    textLabel_ = advisor::makeLabel(tall ? 13 : 12, advisor::darkGrey());
    textLabel_->setNumberOfLines(10);
    textLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    upright_->addSubview(textLabel_);
    // The picture's own size, where it sat centred in the card's 145 x 35 slot.
    downbutton_ = std::make_shared<ui::Button>(ui::Rect(124.5, tall ? 312.5 : 269.5, 72, 30));
    advisor::styleDownloadButton(*downbutton_);
    downbutton_->addTarget(this, [this] { onDownloadButtonTouched(); }, ui::ControlEventTouchUpInside);
    upright_->addSubview(downbutton_);
    collectbutton_ = std::make_shared<ui::Button>(ui::Rect(233, tall ? 30 : 25, 68, 24));
    collectbutton_->setTitleColor(advisor::darkGrey());
    collectbutton_->setTitleColor(advisor::darkGrey(), ui::ControlStateHighlighted);
    collectbutton_->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    collectbutton_->setBackgroundImage(ui::Image::imageNamed("button_shoucang_click.png"), ui::ControlStateHighlighted);
    collectbutton_->addTarget(this, [this] { onCollectButtonTouched(); }, ui::ControlEventTouchUpInside);
    upright_->addSubview(collectbutton_);
    for (int k = 0; k < 5; ++k) {
        // Stars are 16 wide but stand 14 apart, so neighbours overlap by 2 points: the left edges
        // are 10, 24, 38, 52 and 66. setupdelaycell moves them once the labels before them are
        // placed.
        starsArray_[std::size_t(k)] = std::make_shared<ui::ImageView>(ui::Rect(10 + 14 * k, tall ? 50 : 38, 16, 16));
        starsArray_[std::size_t(k)]->setImage(ui::Image::imageNamed("icon_star3.png"));
        upright_->addSubview(starsArray_[std::size_t(k)]);
    }
}

void DelayAppContentCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Only the centre is moved, after the base class has done its layout. That keeps the size and
    // the turn of upright_, which assigning a frame to a turned view would not.
    upright_->setCenter(ui::Point(bounds().midX(), bounds().midY()));
}

void DelayAppContentCell::setupdelaycell(const std::shared_ptr<AppInfoList>& record) {
    // Stored before the null test, so a null record still detaches the card from its previous
    // application: the labels keep their text, but both buttons and setStars then do nothing.
    appItem_ = record;
    if (!record) return;
    const bool tall = advisor::fourInch();
    const double y = tall ? 50 : 38;
    nameLabel_->setText(record->name);
    freeType_ = record->feetype;
    // x is the left edge of the next item on the line: what placeLabel returns, plus a small gap.
    // If the price placed at 20 returned 62, the next label would start at 65. Fee types 0, 1 and
    // 2 each set the hidden flags and the strike-through again, because a reused cell still
    // carries those of its last record.
    double x = 20;
    switch (freeType_) {
        case 0:
            pricenumLabel_->setIsWithStrikeThrough(false);
            pricenumLabel_->setHidden(false);
            priceLabel_->setHidden(true);
            pricenumLabel_->setText(TBInterface::GetPrice(record->price));
            x = advisor::placeLabel(*pricenumLabel_, 20, y) + 3;
            break;
        case 2:
            priceLabel_->setHidden(false);
            pricenumLabel_->setHidden(false);
            pricenumLabel_->setText(TBInterface::GetPrice(record->price));
            pricenumLabel_->setIsWithStrikeThrough(true);
            x = advisor::placeLabel(*pricenumLabel_, 20, y) + 3;
            priceLabel_->setText(advisor::text("Limit"));
            // Set again because a free application leaves this label green.
            priceLabel_->setTextColor(advisor::orange());
            x = advisor::placeLabel(*priceLabel_, x, y) + 3;
            break;
        case 1:
            priceLabel_->setHidden(false);
            priceLabel_->setText(advisor::text("Free"));
            priceLabel_->setTextColor(advisor::green());
            pricenumLabel_->setIsWithStrikeThrough(false);
            pricenumLabel_->setHidden(true);
            x = advisor::placeLabel(*priceLabel_, 20, y) + 5;
            break;
        default: break;
    }
    // The bars are 16-point text beside 13-point labels, hence their start 2 points higher.
    x = advisor::placeLabel(*split1_, x, y - 2) + 3;
    sizeLabel_->setText(record->size);
    x = advisor::placeLabel(*sizeLabel_, x, y) + 3;
    x = advisor::placeLabel(*split2_, x, y - 2) + 3;
    for (int k = 0; k < 5; ++k) starsArray_[std::size_t(k)]->setFrame(ui::Rect(x + 14 * k, y, 16, 16));
    downloadLabel_->setText(fnd::text::replaceAll(advisor::text("Download times:%@"), "%@", record->download));

    if (fnd::text::hasPrefix(record->recommend_image, "http")) {
        ui::setImageWithURL(*softImage_, net::addingPercentEscapes(record->recommend_image));
    } else {
        // A picture still loading for the cell's previous record could otherwise arrive later and
        // replace this one. An empty name clears the picture rather than leaving the old one.
        ui::cancelImageLoad(*softImage_);
        softImage_->setImage(record->recommend_image.empty() ? nullptr : ui::Image::imageNamedIfExists(record->recommend_image));
    }
    textLabel_->setText(fnd::text::replaceAll(advisor::text("RecommmendComment%@"), "%@", record->recommend_comment));
    const double height = tall ? 90 : 70;
    // The label becomes only as tall as its text needs, up to 90 or 70 points; longer comments are
    // cut at the tail.
    const ui::Size s = ui::sizeWithFont(textLabel_->text(), textLabel_->font(), ui::Size(280, height), ui::LineBreakMode::TailTruncation);
    textLabel_->setFrame(ui::Rect(20, tall ? 210 : 192, 280, s.height));
    updateCollection();
    // The block holds the cell weakly, so a cell released before it runs is skipped. setStars
    // reads appItem_ at that later moment, so a cell refilled in between gets the stars of its
    // newer record.
    std::weak_ptr<ui::View> weak = weak_from_this();
    fnd::DispatchQueue::main()->async([weak] {
        if (auto cell = std::static_pointer_cast<DelayAppContentCell>(weak.lock())) cell->setStars();
    });
}

void DelayAppContentCell::setStars() {
    if (!appItem_) return;
    const auto levels = advisor::starLevels(appItem_->score);
    // A level is the number in the image's name: level 3 picks icon_star3.png.
    for (std::size_t k = 0; k < 5; ++k) starsArray_[k]->setImage(ui::Image::imageNamed("icon_star" + std::to_string(levels[k]) + ".png"));
}

// Reads only the record's flag, so code that changes isCollected on a shown card has to call this
// afterwards. Without a record the button shows the uncollected state.
void DelayAppContentCell::updateCollection() {
    const bool collected = appItem_ && appItem_->isCollected;
    collectbutton_->setTitle(advisor::text(collected ? "CollectedData" : "CollectData"));
    collectbutton_->setTitleEdgeInsets(ui::EdgeInsets{0, collected ? 16.0 : 10.0, 0, 0});
    collectbutton_->setBackgroundImage(ui::Image::imageNamed(collected ? "button_shoucang_click.png" : "button_shoucang_normal.png"));
}

// The flag and the shared favourites change together, because the pager overwrites the flag from
// the favourites whenever it supplies this row again.
void DelayAppContentCell::onCollectButtonTouched() {
    if (!appItem_) return;
    auto favourites = FavoritesViewController::sharedController();
    if (appItem_->isCollected) {
        appItem_->isCollected = false;
        favourites->removeAppidInFavoritesAndSave(appItem_->app_id);
    } else {
        // Marked first, so the favourites receive a record that already says it is collected.
        appItem_->isCollected = true;
        favourites->appendAppInFavoritesAndSave(appItem_);
    }
    updateCollection();
}

void DelayAppContentCell::onDownloadButtonTouched() {
    if (!appItem_) return;
    if (advisor::joinsUserExperience()) Dotting::dot(appItem_->app_id);
    ui::Application::sharedApplication().openURL(appItem_->url);
}

/*
 * Shows one app's detail page: header, price line, permissions, foldable description and
 * screenshots, with buttons to collect, get and share it. loadView builds the fixed views, then
 * viewDidLoad takes the record from a cached file or requests it. Either way appInfo_ is set
 * first, setup fills the page from it, and switchDetailState reveals the result. The page is laid
 * out from top to bottom, each block starting where the one above ends, so a change in the
 * description's height moves all that follows. Paging works both ways between the page control and
 * the screenshot scroller, with a flag that stops one from disturbing the other.
 */
#include "AppAdvisor/AppDetailViewController.h"

#include <cmath>

#include "AppAdvisor/AdvisorFields.h"
#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/AppShareViewController.h"
#include "AppAdvisor/Dotting.h"
#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/SharedDictionary.h"
#include "AppAdvisor/UIStrikeLable.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Net/URLEscape.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Control.h"
#include "UI/Image.h"
#include "UI/ImageView+WebCache.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PageControl.h"
#include "UI/Screen.h"
#include "UI/Text.h"

namespace {

// Distance between the left edges of neighbouring shots. Placing the shots, paging to one and
// working out the current page all use it, so they stay in step.
constexpr double kShotPitch = AppDetailViewController::kShotWidth + AppDetailViewController::kShotGap;
// Tallest the folded description may be; a text that fits within it is shown whole and needs no
// toggle.
constexpr double kCollapsedText = 80;
// Both the height of the header view and the top of the permission box. Without permissions the
// description starts from here instead.
constexpr double kPermissionTop = 145;

struct Permission {
    const char* code;
    const char* icon;
    const char* text;
};
constexpr Permission kPermissions[] = {{"1", "xiangqing_koufei.png", "PermissionFee"},
                                       {"2", "xiangqing_guanggao.png", "PermissionAd"},
                                       {"3", "xiangqing_tongxunlu.png", "PermissionContact"},
                                       {"4", "xiangqing_pic.png", "PermissionPhoto"}};

// The pointer leads into the static table, so it stays valid and is not to be freed. An unknown
// code gives null, and setupPermission leaves it out.
const Permission* permissionOf(const std::string& code) {
    for (const auto& p : kPermissions)
        if (code == p.code) return &p;
    return nullptr;
}

}  // namespace

AppDetailViewController::AppDetailViewController() : tbInterface_(std::make_unique<TBInterface>()) {}

// The request and the scroll views hold plain pointers to this object. The scroll views exist only
// once loadView has run, hence the null checks.
AppDetailViewController::~AppDetailViewController() {
    tbInterface_->cancelRequest();
    if (imageScrollView_) imageScrollView_->setDelegate(nullptr);
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

// The same cacheKey names the file, keys the record inside it and marks the app in the shared
// dictionary. All three have to agree for a cached page to be found again.
std::string AppDetailViewController::cachePath(std::int32_t appId) {
    return fnd::path::join(TBInterface::GetTmpDirectory(), cacheKey(appId) + ".plist");
}

void AppDetailViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    const ui::Rect b = root->bounds();
    scrollView_ = std::make_shared<ui::ScrollView>(b);
    scrollView_->setDelegate(this);
    root->addSubview(scrollView_);

    infoView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, kPermissionTop));
    scrollView_->addSubview(infoView_);
    iconImage_ = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 64, 64));
    infoView_->addSubview(iconImage_);
    nameLabel_ = advisor::makeLabel(16, advisor::darkGrey(), ui::Rect(84, 8, 226, 20));
    infoView_->addSubview(nameLabel_);
    // The stars carry tags 10 to 14, by which setStars finds them later. They stand 14 points
    // apart but are 16 wide, so neighbours overlap by 2; the third one starts at 112.
    for (int k = 0; k < 5; ++k) {
        auto star = std::make_shared<ui::ImageView>(ui::Rect(84 + 14 * k, 30, 16, 16));
        star->setTag(10 + k);
        infoView_->addSubview(star);
    }
    sizeLabel_ = advisor::makeLabel(13, advisor::darkGrey(), ui::Rect(84, 49, 100, 16));
    downloadLabel_ = advisor::makeLabel(13, advisor::darkGrey(), ui::Rect(184, 49, 100, 16));
    infoView_->addSubview(sizeLabel_);
    infoView_->addSubview(downloadLabel_);
    dateLabel_ = advisor::makeLabel(12, advisor::darkGrey(), ui::Rect(10, 80, 64, 18));
    dateLabel_->setTextAlignment(ui::TextAlignment::Center);
    dateLabel_->setText(advisor::text("DetailDateLabel"));
    infoView_->addSubview(dateLabel_);
    // The safety captions of the panel, tags 15 to 18.
    const char* captions[] = {"DetailCaptionCheck", "DetailCaptionVirus", "DetailCaptionPlugin", "DetailCaptionManual"};
    // Captions start at 10, 85, 160 and 235; the first is 75 wide and touches the second, the
    // others leave a gap of 5.
    for (int k = 0; k < 4; ++k) {
        auto caption = advisor::makeLabel(12, advisor::darkGrey(), ui::Rect(10 + 75.0 * k, 112, k == 0 ? 75 : 70, 20));
        caption->setText(advisor::text(captions[k]));
        caption->setTag(15 + k);
        infoView_->addSubview(caption);
    }
    collectbutton_ = std::make_shared<ui::Button>(ui::Rect(85, 75, 68, 24));
    collectbutton_->addTarget(this, [this] { onCollectButtonTouched(); }, ui::ControlEventTouchUpInside);
    infoView_->addSubview(collectbutton_);
    priceBtn_ = std::make_shared<ui::Button>(ui::Rect(165, 72, 115, 30));
    priceBtn_->addTarget(this, [this] { priceBtnPressed(); }, ui::ControlEventTouchUpInside);
    infoView_->addSubview(priceBtn_);

    // The scroller and the page control are made here but join the page only in setup, which puts
    // them into imgBG_.
    imageScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 17, 320, 315));
    pageControl_ = std::make_shared<ui::PageControl>(ui::Rect(0, 327, 320, 36));
    pageControl_->pageIndicatorTintColor = ui::Color::white(0.7);
    pageControl_->currentPageIndicatorTintColor = ui::Color::rgb255(30, 120, 10);
    pageControl_->addTarget(this, [this] { changePage(); }, ui::ControlEventValueChanged);

    loadingView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    loadingView_->setHidesWhenStopped(true);
    loadingView_->setCenter(ui::Point(b.midX(), b.midY()));
    root->addSubview(loadingView_);

    // Added last, so that it covers the page, and the whole area takes the tap. It holds the views
    // of two messages: tags 1001 to 1003 for a network error, 1004 and 1005 for an app without
    // data. switchDetailState shows one set at a time.
    errorTapView_ = std::make_shared<ui::Control>(b);
    errorTapView_->addTarget(this, [this] { errorBgTap(); }, ui::ControlEventTouchUpInside);
    auto picture = [&](int tag, const char* name) {
        auto v = std::make_shared<ui::ImageView>(ui::Rect(60, 11, 200, 200));
        v->setImage(ui::Image::imageNamed(name));
        v->setTag(tag);
        errorTapView_->addSubview(v);
    };
    auto line = [&](int tag, const char* key, const ui::Rect& f) {
        auto l = advisor::makeLabel(17, advisor::darkGrey(), f);
        l->setFont(ui::Font::fontWithName("System Bold", 17));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setText(advisor::text(key));
        l->setTag(tag);
        errorTapView_->addSubview(l);
    };
    picture(1001, "network_error.png");
    line(1002, "Net work error", ui::Rect(60, 200, 200, 50));
    line(1003, "Tap to refresh", ui::Rect(30, 242, 260, 21));
    picture(1004, "xiangqing_nodata.png");
    line(1005, "DetailNoData", ui::Rect(30, 220, 260, 30));
    errorTapView_->setHidden(true);
    root->addSubview(errorTapView_);
    setView(root);
}

void AppDetailViewController::viewDidLoad() {
    view()->setBackgroundColor(advisor::pageBackground());
    // An id of -1 means no app: nothing is fetched and the scroll view with its empty labels stays
    // hidden.
    if (appId_ == -1) {
        scrollView_->setHidden(true);
        return;
    }
    infoView_->setBackgroundColor(advisor::pageBackground());
    errorTapView_->setBackgroundColor(advisor::pageBackground());
    iconImage_->layer().setCornerRadius(10);
    iconImage_->setClipsToBounds(true);
    collectbutton_->setTitleColor(advisor::darkGrey());
    collectbutton_->setTitleColor(advisor::darkGrey(), ui::ControlStateHighlighted);
    collectbutton_->titleLabel().setFont(ui::Font::systemFontOfSize(14));

    auto marks = SharedDictionary::getSharedDictionary();
    // Both the mark and the file are needed. If either is absent, or the file cannot be read into
    // a record, the pointer is null and the page is requested.
    const bool marked = marks->count(cacheKey(appId_)) > 0;
    auto cached = marked && TBInterface::IsFileExist(cachePath(appId_)) ? TBInterface::ReadDataFromFile<AppInfo>(cachePath(appId_), cacheKey(appId_))
                                                                          : nullptr;
    // A cached record is shown at once, with no request to the feed. The share button follows in
    // viewWillAppear, which finds appInfo_ set.
    if (cached) {
        appInfo_ = cached;
        setup();
        switchDetailState(Shown);
        return;
    }
    // A mark whose file went (the temporary folder is the system's to empty) fetches anew.
    request();
}

// Called from viewWillAppear when the record is already there, and from requestFinished when it
// arrives while the page is open.
void AppDetailViewController::showShareButton() {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    auto share = std::make_shared<CustomButton>(ui::Rect(0, 0, 52, 31));
    share->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
    share->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
    share->setTitle(advisor::text("Share"));
    share->setTitleColor(ui::Color::whiteColor());
    share->titleLabel().setFont(kit::heitiMedium(13));
    share->setBackgroundColor(ui::Color::clear());
    share->showsTouchWhenHighlighted = true;
    share->addTarget(this, [this] { shareAppToWeibo(); }, ui::ControlEventTouchUpInside);
    nav->setRightButton(share, false);
}

void AppDetailViewController::viewWillAppear(bool) {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setTitle(advisor::text("SotfDetailView"));
    // There is nothing to share before the record arrives, so a button left by another page is
    // cleared.
    if (appInfo_) showShareButton();
    else nav->setRightButton(nullptr, false);
}

void AppDetailViewController::viewWillDisappear(bool) {
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setTitle("");
    // The request reports to this object, so it is not left running once the page goes away.
    tbInterface_->cancelRequest();
}

// ---- Fetching -----------------------------------------------------------------------------------

void AppDetailViewController::request() {
    switchDetailState(Loading);
    tbInterface_->GrabInBackURL(advisor::appInfoURL(appId_), this);
}

void AppDetailViewController::requestFinished(TBInterface&, const TBRequest& request) {
    // The reply has three outcomes: nullopt for a bad status or unreadable text, a null record for
    // an app the feed has no data on, and a record to show. The outer optional has to be tested
    // before the inner pointer.
    auto reply = request.statusCode == 200 ? TBInterface::AnalysisJsonForGetAppInfo(request.responseString) : std::nullopt;
    if (!reply) return switchDetailState(NetworkError);
    if (!*reply) return switchDetailState(NoData);
    showShareButton();
    // The file is written before the mark is set, since viewDidLoad takes the mark as a sign that
    // a file should be there.
    TBInterface::WriteDataToFile(**reply, cachePath(appId_), cacheKey(appId_));
    (*SharedDictionary::getSharedDictionary())[cacheKey(appId_)] = "1";
    appInfo_ = *reply;
    // setup reads appInfo_ and returns at once when it is null, so the assignment comes first. The
    // page is revealed last, when it is already filled.
    setup();
    switchDetailState(Shown);
}

void AppDetailViewController::requestFailed(TBInterface&, const TBRequest&) { switchDetailState(NetworkError); }

void AppDetailViewController::errorBgTap() { request(); }

// The single place that decides which of page, spinner and message is visible. Values outside
// Loading to NoData are ignored and leave the page unchanged.
void AppDetailViewController::switchDetailState(int state) {
    if (state < Loading || state > NoData) return;
    state_ = State(state);
    scrollView_->setHidden(state != Shown);
    if (state == Loading) loadingView_->startAnimating();
    else loadingView_->stopAnimating();
    errorTapView_->setHidden(state == Loading || state == Shown);
    // A view is hidden when its set and the state disagree. For NoData, tag 1001 gives true !=
    // false and is hidden, while tag 1004 gives false != false and is shown.
    if (state == NetworkError || state == NoData)
        for (int tag = 1001; tag <= 1005; ++tag)
            if (ui::View* v = errorTapView_->viewWithTag(tag)) v->setHidden((tag <= 1003) != (state == NetworkError));
}

// ---- The page -----------------------------------------------------------------------------------

void AppDetailViewController::setStars(ui::View& in, int score) {
    // Gives one level for each of the five stars, and the level picks the image: level 2 would
    // load icon_star2.png.
    const auto levels = advisor::starLevels(score);
    for (int k = 0; k < 5; ++k) {
        auto* star = dynamic_cast<ui::ImageView*>(in.viewWithTag(10 + k));
        if (!star) continue;
        star->setFrame(ui::Rect(84 + 14 * k, 30, 16, 16));
        star->setImage(ui::Image::imageNamed("icon_star" + std::to_string(levels[std::size_t(k)]) + ".png"));
    }
}

// Without a record the button shows the uncollected look. The title is indented by 16 when
// collected and by 10 when not.
void AppDetailViewController::updateCollectButton() {
    const bool collected = appInfo_ && appInfo_->isCollected;
    collectbutton_->setTitle(advisor::text(collected ? "CollectedData" : "CollectData"));
    collectbutton_->setTitleEdgeInsets(ui::EdgeInsets{0, collected ? 16.0 : 10.0, 0, 0});
    collectbutton_->setBackgroundImage(ui::Image::imageNamed(collected ? "button_shoucang_click.png" : "button_shoucang_normal.png"));
    collectbutton_->setBackgroundImage(ui::Image::imageNamed("button_shoucang_click.png"), ui::ControlStateHighlighted);
}

// Fills the page from appInfo_. Views made here are created only on the first run and reused after
// that, so another run updates them instead of stacking copies.
void AppDetailViewController::setup() {
    if (!appInfo_) return;
    // Steers the price line and the button: 0 is a paid app, 1 a free one, 2 one that is free for
    // a limited time.
    freeType_ = advisor::intOfText(appInfo_->feetype);
    nameLabel_->setText(appInfo_->name);
    setStars(*view(), advisor::intOfText(appInfo_->score));
    // Asked from the favourites each time, because the record may come from a cache file written
    // before the user collected or dropped the app.
    appInfo_->isCollected = FavoritesViewController::sharedController()->isAppInFavorites(appInfo_->app_id);
    ui::setImageWithURL(*iconImage_, net::addingPercentEscapes(appInfo_->icon), ui::Image::imageNamed("list_icon_70.png"));

    // The price line: price (struck for a limited-time free), fee kind, size and downloads.
    if (!priceLabel_) {
        priceLabel_ = std::make_shared<UIStrikeLable>();
        priceLabel_->setFont(ui::Font::fontWithName("Helvetica-Oblique", 13));
        priceLabel_->setTextColor(advisor::orange());
        priceLabel_->setBackgroundColor(ui::Color::clear());
        feeLabel_ = advisor::makeLabel(13, advisor::orange());
        for (auto& s : splits_) {
            s = advisor::makeLabel(16, advisor::darkGrey());
            s->setText("|");
        }
        for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{priceLabel_, feeLabel_, splits_[0], splits_[1]})
            infoView_->addSubview(v);
    }
    // The line is set from left to right: each placeLabel call returns the x from which the next
    // label starts, 3 points further on. The order of the calls is therefore the order on screen.
    double x = 84;
    priceLabel_->setHidden(freeType_ == 1);
    priceLabel_->setText(TBInterface::GetPrice(appInfo_->price));
    priceLabel_->setIsWithStrikeThrough(freeType_ == 2);
    // A free app hides its price, so x stays at 84 and the fee kind takes the price's place.
    if (freeType_ != 1) x = advisor::placeLabel(*priceLabel_, 84, 49) + 3;
    // A fee type other than 0, 1 or 2 leaves the label empty.
    feeLabel_->setText(freeType_ == 0 ? advisor::text("Charge") : freeType_ == 2 ? advisor::text("Limit") : freeType_ == 1 ? advisor::text("Free") : "");
    feeLabel_->setTextColor(freeType_ == 1 ? advisor::green() : advisor::orange());
    x = advisor::placeLabel(*feeLabel_, x, 49) + 3;
    x = advisor::placeLabel(*splits_[0], x, 47) + 3;
    sizeLabel_->setText(appInfo_->size);
    x = advisor::placeLabel(*sizeLabel_, x, 49) + 3;
    x = advisor::placeLabel(*splits_[1], x, 47) + 3;
    // The localized text holds a %d, which is replaced by the download count.
    downloadLabel_->setText(fnd::text::replaceAll(advisor::text("%dTimes"), "%d", std::to_string(advisor::intOfText(appInfo_->download))));
    advisor::placeLabel(*downloadLabel_, x, 49);

    collectbutton_->setFrame(ui::Rect(85, 75, 68, 24));
    updateCollectButton();
    priceBtn_->setFrame(ui::Rect(165, 72, 115, 30));
    priceBtn_->setBackgroundColor(ui::Color::clear());
    // Only a paid app gets the red purchase look; the other types, limited-time ones included,
    // share the common download button.
    if (freeType_ == 0) {
        priceBtn_->setTitle(advisor::text("Purchase Application"));
        priceBtn_->setTitleColor(ui::Color::whiteColor());
        priceBtn_->setTitleEdgeInsets(ui::EdgeInsets{0, -30, 0, -35});
        priceBtn_->setBackgroundImage(ui::Image::imageNamed("button_download_red_normal.png"));
        priceBtn_->setBackgroundImage(ui::Image::imageNamed("button_download_red_click.png"), ui::ControlStateHighlighted);
        priceBtn_->setImage(nullptr);
        priceBtn_->setImageEdgeInsets({});
    } else {
        advisor::styleDownloadButton(*priceBtn_);
    }

    // The y at which the permissions end, and from which the description is placed: 145 without
    // any, 203 with two known ones.
    const double y = setupPermission();
    if (!caption_) {
        auto caption = advisor::makeLabel(15, advisor::darkGrey());
        caption->setText(advisor::text("SoftDescLable"));
        caption_ = caption;
        desText_ = advisor::makeLabel(13, advisor::darkGrey());
        desText_->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
        desText_->setNumberOfLines(200);
        // The feed's own words, shown folded to a few lines until the user asks for more.
        desText_->setShowsUserData(true);
        morebutton_ = std::make_shared<ui::Button>();
        morebutton_->titleLabel().setFont(ui::Font::systemFontOfSize(14));
        morebutton_->setTitleColor(advisor::grey());
        morebutton_->setTitleEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
        morebutton_->addTarget(this, [this] { onMoreButtonTouched(); }, ui::ControlEventTouchUpInside);
        imgBG_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 372));
        imgBG_->setImage(ui::Image::imageNamed("pageControlbg.png"));
        imgBG_->setUserInteractionEnabled(true);
        for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{caption_, desText_, morebutton_, imgBG_}) scrollView_->addSubview(v);
    }
    caption_->setFrame(ui::Rect(5, y + 8, 290, 15));
    desText_->setText(appInfo_->desc);
    // The text has to be set with its final height here, because the toggle and the screenshots
    // below are placed from this frame.
    desText_->setFrame(ui::Rect(15, y + 28, 295, descriptionHeight()));
    // Under the description, as the toggle leaves it, rather than over its last line.
    morebutton_->setFrame(ui::Rect(250, desText_->frame().maxY(), 48, 23));
    morebutton_->setTitle(advisor::text("MoreText"));
    morebutton_->setBackgroundImage(ui::Image::imageNamed("xiangqing_gengduo_normal.png"));
    morebutton_->setBackgroundImage(ui::Image::imageNamed("xiangqing_gengduo_click.png"), ui::ControlStateHighlighted);
    // Measured with the label's own font, width and wrapping, as in descriptionHeight, so that
    // both agree on whether the text is cut. A text 80 high or less leaves nothing to unfold, and
    // the toggle is hidden.
    const double full = ui::sizeWithFont(appInfo_->desc, desText_->font(), ui::Size(295, 2000), ui::LineBreakMode::CharacterWrap).height;
    morebutton_->setHidden(isShowAllText_ || full <= kCollapsedText);

    // The screenshots.
    imgBG_->addSubview(pageControl_);
    imgBG_->addSubview(imageScrollView_);
    // Reads the description's frame, so it has to come after that frame is set.
    placeBelowDescription();
    imageScrollView_->setClipsToBounds(true);
    imageScrollView_->showsHorizontalScrollIndicator = false;
    imageScrollView_->setDelegate(this);
    imageScrollView_->scrollsToTop = true;
    // Walks a copy of the list, because removing a view changes the scroller's own list during the
    // loop.
    for (auto& old : std::vector<std::shared_ptr<ui::View>>(imageScrollView_->subviews())) old->removeFromSuperview();
    const std::size_t n = appInfo_->image.size();
    pageControl_->setNumberOfPages(int(n));
    for (std::size_t k = 0; k < n; ++k) {
        // Shot k starts at the margin plus k pitches, so the first shot stands one margin in and
        // the others follow at equal steps.
        auto shot = std::make_shared<ui::ImageView>(ui::Rect(kShotMargin + double(k) * kShotPitch, 0, kShotWidth, imageScrollView_->frame().height()));
        ui::setImageWithURL(*shot, appInfo_->image[k], ui::Image::imageNamed("pic_sates210_315.jpg"));
        imageScrollView_->addSubview(shot);
    }
    // A margin at both ends, n widths and the gaps between them: three shots have two gaps. With
    // no shots the width is 0, and the test also keeps the unsigned n - 1 from wrapping round.
    const double width = n ? kShotMargin + double(n) * kShotWidth + double(n - 1) * kShotGap + kShotMargin : 0;
    imageScrollView_->setContentSize(ui::Size(width, imageScrollView_->frame().height()));
}

// Folded, a text 200 high gets 80 and one 60 high keeps its 60; unfolded, each gets its full
// height. The measuring is capped at 2000. It needs appInfo_ and desText_ to be set.
double AppDetailViewController::descriptionHeight() const {
    const double full = ui::sizeWithFont(appInfo_->desc, desText_->font(), ui::Size(295, 2000), ui::LineBreakMode::CharacterWrap).height;
    return !isShowAllText_ && full > kCollapsedText ? kCollapsedText : full;
}

// Shared by setup and the toggle, so both leave the same layout. With the description ending at
// 300, the screenshot panel starts at 323 and the content is 680 high.
void AppDetailViewController::placeBelowDescription() {
    const double bottom = desText_->frame().maxY();
    imgBG_->setFrame(ui::Rect(0, bottom + 23, 320, 372));
    pageControl_->setFrame(ui::Rect(0, 327, 320, 36));
    imageScrollView_->setFrame(ui::Rect(0, 17, 320, 315));
    scrollView_->setContentSize(ui::Size(320, bottom + 380));
}

// Builds the permission box anew and returns the y below it. The old box is removed first, so a
// second run does not leave two.
double AppDetailViewController::setupPermission() {
    if (permissionBox_) {
        permissionBox_->removeFromSuperview();
        permissionBox_.reset();
    }
    const auto& codes = appInfo_->permission;
    // An absent list and a list that starts with an empty string both mean no permissions, and no
    // box is drawn.
    if (codes.empty() || codes.front().empty()) return kPermissionTop;
    std::vector<const Permission*> rows;
    for (const auto& c : codes)
        if (const Permission* p = permissionOf(c)) rows.push_back(p);
    // Each known code takes a row of 25 below a top edge of 8: two rows make 58, and the method
    // returns 145 + 58 = 203.
    const double height = 8 + 25.0 * double(rows.size());
    auto box = std::make_shared<ui::ImageView>(ui::Rect(15, kPermissionTop, 290, height));
    box->setImage(kit::stretchable(ui::Image::imageNamed("xiangqing_jinggao_bg.png"), 145, 14));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double y = 8 + 25.0 * double(k);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(10, y, 18, 18));
        icon->setImage(ui::Image::imageNamed(rows[k]->icon));
        box->addSubview(icon);
        auto label = advisor::makeLabel(14, advisor::darkGrey(), ui::Rect(30, y, 270, 18));
        label->setText(advisor::text(rows[k]->text));
        box->addSubview(label);
    }
    permissionBox_ = box;
    scrollView_->addSubview(box);
    return kPermissionTop + height;
}

// ---- Actions ------------------------------------------------------------------------------------

void AppDetailViewController::onMoreButtonTouched() {
    // Flipped first, because the captions, the images and descriptionHeight below all read the new
    // value.
    isShowAllText_ = !isShowAllText_;
    morebutton_->setTitle(advisor::text(isShowAllText_ ? "LessText" : "MoreText"));
    const char* normal = isShowAllText_ ? "xiangqing_shouqi_normal.png" : "xiangqing_gengduo_normal.png";
    const char* click = isShowAllText_ ? "xiangqing_shouqi_click.png" : "xiangqing_gengduo_click.png";
    morebutton_->setBackgroundImage(ui::Image::imageNamed(normal));
    morebutton_->setBackgroundImage(ui::Image::imageNamed(click), ui::ControlStateHighlighted);
    const ui::Rect f = desText_->frame();
    ui::View::transitionWithView(desText_.get(), 0.33, ui::AnimationOptionTransitionCrossDissolve,
                                 [&] { desText_->setFrame(ui::Rect(f.x(), f.y(), f.width(), descriptionHeight())); });
    // Read after the description has its new frame, as the toggle and the screenshots move to its
    // new bottom edge.
    const double bottom = desText_->frame().maxY();
    ui::View::animate(0.33, [&] {
        morebutton_->setFrame(ui::Rect(250, bottom, 48, 23));
        placeBelowDescription();
    });
}

void AppDetailViewController::onCollectButtonTouched() {
    if (!appInfo_) return;
    auto favourites = FavoritesViewController::sharedController();
    // The flag and the button change before the favourites are saved, and a new record is copied
    // from appInfo_ with the flag already set. The delegate hears of it last, when the store holds
    // the new state.
    if (appInfo_->isCollected) {
        appInfo_->isCollected = false;
        updateCollectButton();
        favourites->removeAppidInFavoritesAndSave(appInfo_->app_id);
    } else {
        appInfo_->isCollected = true;
        updateCollectButton();
        auto record = std::make_shared<AppList>();
        record->setAppListByInfo(appInfo_.get());
        favourites->appendAppInFavoritesAndSave(record);
    }
    if (auto* d = favourites->delegate()) d->favoritesChange(appInfo_->app_id);
}

void AppDetailViewController::priceBtnPressed() {
    if (!appInfo_) return;
    // The tap is recorded only for users who joined the user experience programme; the app's URL
    // opens either way.
    if (advisor::joinsUserExperience()) Dotting::dot(appInfo_->app_id);
    ui::Application::sharedApplication().openURL(appInfo_->url);
}

void AppDetailViewController::shareAppToWeibo() {
    if (!appInfo_ || !navigationController()) return;
    auto share = std::make_shared<AppShareViewController>();
    // The share page gets the record before it is pushed.
    share->setAppInfo(*appInfo_);
    navigationController()->pushViewController(share, true);
}

// Scrolls to the page picked in the page control, such as offset 460 for page 2 at a pitch of 230.
// The flag makes scrollViewDidScroll ignore the animation on the way there.
void AppDetailViewController::changePage() {
    imageScrollView_->setContentOffset(ui::Point(kShotPitch * pageControl_->currentPage(), 0), true);
    pageControlIsChangingPage_ = true;
}

void AppDetailViewController::scrollViewDidScroll(ui::ScrollView& sv) {
    // This object is the delegate of both scroll views, and the outer one has no say in paging.
    // During a jump from page 0 to 2 the offset passes the middle shot, which would otherwise set
    // the control back to page 1.
    if (&sv == scrollView_.get() || pageControlIsChangingPage_) return;
    // Shots stand 230 points apart.
    const double x = imageScrollView_->contentOffset().x;
    // Taking off the margin and adding 1 moves the change of page to just past a shot's resting
    // place. With a positive margin below the pitch, offset 0 gives floor of a small negative, -1,
    // and so page 0; offset 230 gives 0 + 1, page 1.
    pageControl_->setCurrentPage(int(std::floor((x - kShotMargin) / kShotPitch)) + 1);
}

// A finger's scroll ends here and an animated one in the method below. Both clear the flag, so
// that scrolling by hand moves the page control again.
void AppDetailViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { pageControlIsChangingPage_ = false; }
void AppDetailViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView&) { pageControlIsChangingPage_ = false; }

/*
 * Keeps a text and an optional picture and supplies them to the base class's editor, thumbnail and
 * post. The picture decides the editor's height and is passed on as the thumbnail once the base
 * has loaded. Each appearance makes this controller the client's delegate and puts a new back
 * button in the navigation bar; disappearing takes that button out again. After a post is handed
 * over, one usage event may be counted.
 */
#include "MicroblogShare/WeiboShareViewController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"

namespace {
constexpr int kSharedTextEvent = 9000;
constexpr int kGameShareEvent = 7012;
}  // namespace

WeiboShareViewController::WeiboShareViewController() = default;
WeiboShareViewController::~WeiboShareViewController() = default;

void WeiboShareViewController::setStrMessage(const std::string& message) {
    strMessage_ = message;
    // The text is stored before this test, so authorisedText() can still give it later when there
    // is no editor or login yet.
    if (editor_ && client_ && client_->isLoggedIn()) {
        editor_->setText(strMessage_);
        editor_->becomeFirstResponder();
        updateCounter();
    }
}

void WeiboShareViewController::setImgShare(std::shared_ptr<const ui::Image> image) { imgShare_ = std::move(image); }

ui::Rect WeiboShareViewController::editorFrame() const { return ui::Rect(13, 20, 294, imgShare_ ? 114 : 150); }

// With a picture and no candidate bar no height is given. The bar gives 114 with or without a
// picture, the height editorFrame() uses beside a picture.
std::optional<double> WeiboShareViewController::editorHeight(bool candidateBar) const {
    if (candidateBar) return 114;
    if (!imgShare_) return 150;
    return std::nullopt;
}

void WeiboShareViewController::viewDidLoad() {
    MicroblogShareViewController::viewDidLoad();
    setThumbnailPicture(imgShare_);
}

void WeiboShareViewController::thumbnailWillAppear() {
    client_->setDelegate(this);
    if (auto* alert = currentAlert()) alert->setDelegate(this);
    thumb_->setHidden(!picture_);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setLeftButton(nullptr, false);
    nav->setShowBackButtonItemAnimated(false);
    back_ = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29));
    back_->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"));
    back_->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    back_->setTitle(fnd::Bundle::main().localizedString("  Back"));
    back_->setTitleColor(ui::Color::whiteColor());
    back_->titleLabel().setFont(kit::heitiMedium(13));
    back_->addTarget(this, [this] { popScreen(); }, ui::ControlEventTouchUpInside);
    nav->setLeftButton(back_, false);
}

void WeiboShareViewController::thumbnailWillDisappear() {
    thumb_->setHidden(true);
    // The back button belongs to this screen: the one shown next has none of it.
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    // Compared by identity: if another screen has already put its own button on the left, that one
    // stays.
    if (nav && back_ && nav->leftButton() == back_) nav->setLeftButton(nullptr, false);
}

void WeiboShareViewController::didHandOverPost() {
    if (!Configuration::objectForKey("KeyJoinUserExperience").truth()) return;
    // Kinds other than 1 all count as 9000, so a kind of 2 would too.
    FeatureCount::sharedFetureCount().count(shareType_ == 1 ? kGameShareEvent : kSharedTextEvent);
}

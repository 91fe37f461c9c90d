/*
 * Reads a property list of tips when the view loads and lays each one out as a text view sized to
 * its content, followed by a picture of fixed height. A running offset carries the bottom of one
 * picture to the next text, and the last bottom becomes the scroll height. The navigation bar's
 * title and back button are set each time the screen is about to appear.
 */
#include "DeviceCare/HigherScoreStrategyViewController.h"

#include "DeviceCare/BatteryInfoViewController.h"
#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Screen.h"
#include "UI/TextView.h"

HigherScoreStrategyViewController::HigherScoreStrategyViewController() = default;

void HigherScoreStrategyViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::rgb255(250, 254, 255));
}

void HigherScoreStrategyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    scrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->scrollsToTop = true;
    view()->addSubview(scrollView_);

    fnd::Array tips;
    const std::string path = fnd::Bundle::main().pathForResource("HigherScoreInformation", "plist");
    // A missing file, or a list that is not an array, leaves tips empty: the loop is skipped and
    // the content height stays 0.
    if (auto list = path.empty() ? std::nullopt : fnd::plist::readFile(path); list && list->isArray()) tips = list->asArray();
    ui::Rect rect(10, 0, 300, 50);
    double offset = 0, bottom = 0;
    for (const fnd::Value& tip : tips) {
        auto text = std::make_shared<ui::TextView>(ui::Rect(rect.x(), rect.y() + offset, rect.width(), rect.height()));
        text->setEditable(false);
        text->scrollEnabled = false;
        text->setBackgroundColor(ui::Color::clear());
        text->setFont(ui::Font::systemFontOfSize(14));
        text->textColor = ui::Color::rgb255(38, 54, 68);
        text->setText(BatteryInfoViewController::tipText(tip["Context"].asString(std::string())));
        // The height is read only after font and text are set, since it depends on both; the
        // picture is then placed right under it.
        const double textHeight = text->contentSize().height;
        text->setFrame(ui::Rect(text->frame().x(), text->frame().y(), text->frame().width(), textHeight));
        scrollView_->addSubview(text);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(16, text->frame().y() + textHeight, 288, 135));
        picture->setBackgroundColor(ui::Color::clear());
        picture->setImage(ui::Image::imageNamed(tip["Image"].asString(std::string())));
        scrollView_->addSubview(picture);
        // The next text starts at the picture's top plus its height. With a first text 40 high,
        // the picture spans 40 to 175 and the second text starts at 175, now with the picture's x
        // of 16 and width of 288.
        rect = picture->frame();
        offset = picture->frame().height();
        bottom = picture->frame().maxY();
    }
    scrollView_->setContentSize({320, bottom});
}

void HigherScoreStrategyViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Title and buttons need the app's own navigation controller; under another kind, or none, the
    // bar is left as it is.
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setTitle(deviceCareText("HigherScoreStrategy"));
    nav->setRightButton(nullptr, false);
    devicecare::setBackButton(*this, [this] {
        if (auto* n = navigationController()) n->popViewControllerAnimated(false);
    });
}

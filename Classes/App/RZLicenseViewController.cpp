/*
 * Shows the licence text in one of two forms, chosen by needAgree_, which must be set before the
 * screen appears. The views are built once on load; each appearance then hides or shows the
 * consent controls, resizes the text and sets up the bar. In the agreeing form the delegate
 * decides what follows, while in the reading form a Back button pops the screen. The agreement is
 * an HTML file reduced to plain text, because it is shown in a text view.
 */
#include "App/RZLicenseViewController.h"

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TextView.h"

namespace {
constexpr const char* kPrivacyPath = "/about/privacy/index.html";
constexpr const char* kUserExperiencePath = "/about/ue/index.html";

bool endsWith(const std::string& s, const std::string& tail) {
    // The length is tested first; without that the subtraction would wrap for an address shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// Drops the tags and keeps the text between them, turning closing paragraphs, closing headings and
// line breaks into newlines. For example, "<p>One</p>Two<BR>Three" becomes One, Two and Three on
// separate lines.
std::string agreementPlainText(const std::string& html) {
    std::string out;
    bool inTag = false;
    std::string tag;
    for (char c : html) {
        if (c == '<') {
            inTag = true;
            tag.clear();
        } else if (c == '>' && inTag) {
            inTag = false;
            // Compares beginnings, so "br/" and "br /" count as breaks and "/h1" to "/h6" as
            // headings. Names were lowered while being collected, so capitals match too.
            if (tag.rfind("/p", 0) == 0 || tag.rfind("br", 0) == 0 || tag.rfind("/h", 0) == 0) out += '\n';
        } else if (inTag) {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which bytes of UTF-8 text can be.
            tag += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

void RZLicenseViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, 320, ui::Screen::mainScreen().applicationFrame().size.height - 44});
    setView(v);
}

void RZLicenseViewController::viewDidLoad() {
    auto v = view();
    // The layout hangs from the bottom edge: with a height of 416 the text takes 311 and the
    // consent bar fills the last 105.
    double h = v->bounds().size.height;
    v->setBackgroundColor(ui::Color::rgb255(243, 247, 248));

    statementWebView = std::make_shared<ui::TextView>(ui::Rect{0, 0, 320, h - 105});
    statementWebView->setEditable(false);
    statementWebView->setBackgroundColor(ui::Color::clear());
    statementWebView->setOpaque(false);
    std::string path = fnd::Bundle::main().pathForResource("agreement", "html");
    // If the file cannot be read the text is empty and the screen still comes up.
    statementWebView->setText(agreementPlainText(fnd::FileManager::readText(path).value_or(std::string())));
    v->addSubview(statementWebView);

    webViewbuttom = std::make_shared<ui::ImageView>(ui::Rect{0, h - 105, 320, 105});
    webViewbuttom->setImage(ui::Image::imageNamed("license_bottom_bar.png"));
    v->addSubview(webViewbuttom);

    btnJoinUserExperience = std::make_shared<ui::Button>(ui::Rect{20, h - 95, 26, 26});
    btnJoinUserExperience->setImage(ui::Image::imageNamed("privacy_UserExpAgree.png"));
    btnJoinUserExperience->addTarget(this, [this] { doUserExperience(); }, ui::ControlEventTouchUpInside);
    v->addSubview(btnJoinUserExperience);

    lblJoinUserExperience = std::make_shared<ui::Label>(ui::Rect{50, h - 95, 250, 26});
    lblJoinUserExperience->setText(fnd::localizedString("Join the user experience programme"));
    lblJoinUserExperience->setFont(ui::Font::systemFontOfSize(13));
    lblJoinUserExperience->setBackgroundColor(ui::Color::clear());
    v->addSubview(lblJoinUserExperience);

    btnAgreeAndOpenApp = std::make_shared<ui::Button>(ui::Rect{20, h - 60, 280, 44});
    btnAgreeAndOpenApp->setBackgroundImage(ui::Image::imageNamed("license_agree_button.png")->stretchableImage(10, 10));
    btnAgreeAndOpenApp->setTitle(fnd::localizedString("Agree"));
    btnAgreeAndOpenApp->addTarget(this, [this] { agreeWithPrivacy(); }, ui::ControlEventTouchUpInside);
    v->addSubview(btnAgreeAndOpenApp);

    // Matches the ticked picture set above; doUserExperience() flips the flag and the picture
    // together.
    agreeUserExp_ = true;
}

void RZLicenseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("软件许可使用协议");
    // Null when the screen sits in another kind of navigation controller; the steps on the bar are
    // then skipped.
    auto* nc = dynamic_cast<NavigationController*>(navigationController());
    if (nc) {
        nc->setTitle("软件许可使用协议");
        nc->setLeftButton(nullptr, false);
    }
    double h = view()->bounds().size.height;
    bool agree = needAgree_;
    statementWebView->setFrame({0, 0, 320, agree ? h - 105 : h});
    btnAgreeAndOpenApp->setHidden(!agree);
    btnJoinUserExperience->setHidden(!agree);
    lblJoinUserExperience->setHidden(!agree);
    webViewbuttom->setHidden(!agree);
    if (agree) {
        if (nc) nc->setHideBackButtonItemAnimated(false);
        Configuration::setObject(true, "KeyJoinUserExperience");
        // Leaves before the Back button is built, so the agreeing form offers no way back.
        return;
    }
    backButton = std::make_shared<ui::Button>(ui::Rect{5, 7, 50, 29});
    backButton->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"));
    backButton->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    backButton->setTitle(fnd::localizedString("  Back"));
    backButton->setTitleColor(ui::Color::whiteColor());
    backButton->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 13));
    backButton->addTarget(this, [this] { back(); }, ui::ControlEventTouchUpInside);
    if (nc) nc->setLeftButton(backButton, false);
}

void RZLicenseViewController::doUserExperience() {
    agreeUserExp_ = !agreeUserExp_;
    btnJoinUserExperience->setImage(
        ui::Image::imageNamed(agreeUserExp_ ? "privacy_UserExpAgree.png" : "privacy_UserExpDisagree.png"));
    // Saved at each tap, so the choice is kept without waiting for Agree.
    Configuration::setObject(agreeUserExp_, "KeyJoinUserExperience");
}

void RZLicenseViewController::agreeWithPrivacy() {
    // Only reports the tap; storing the acceptance and moving on are the delegate's part.
    if (delegate) delegate->didAgreeLicense();
}

void RZLicenseViewController::back() {
    if (auto* nc = navigationController()) nc->popViewControllerAnimated(true);
}

// Answers false for the two pages it hands to the system to open, and true to let other loads go
// on.
bool RZLicenseViewController::shouldStartLoadWithRequest(const std::string& absoluteURL) {
    if (endsWith(absoluteURL, kPrivacyPath) || endsWith(absoluteURL, kUserExperiencePath)) {
        ui::Application::sharedApplication().openURL(absoluteURL);
        return false;
    }
    return true;
}

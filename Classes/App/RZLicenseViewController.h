#pragma once
// The licence agreement: the text, the Agree button and the user-experience programme check box
// in the first-run flow; the text alone with a back button when the about screen shows it.
#include <memory>
#include <string>

#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TextView;
}  // namespace ui

class RZLicenseViewControllerDelegate {
public:
    virtual ~RZLicenseViewControllerDelegate() = default;
    virtual void didAgreeLicense() = 0;
};

class RZLicenseViewController : public ui::ViewController {
public:
    std::string className() const override { return "RZLicenseViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool needAgree() const { return needAgree_; }
    void setNeedAgree(bool n) { needAgree_ = n; }
    bool agreeUserExp() const { return agreeUserExp_; }

    void agreeWithPrivacy();
    void doUserExperience();
    void back();
    // Links to the maker's privacy-policy and user-experience pages go to the system; every other
    // address loads in the page.
    static bool shouldStartLoadWithRequest(const std::string& absoluteURL);

    RZLicenseViewControllerDelegate* delegate = nullptr;  // not owned

    std::shared_ptr<ui::TextView> statementWebView;
    std::shared_ptr<ui::ImageView> webViewbuttom;
    std::shared_ptr<ui::Button> btnAgreeAndOpenApp;
    std::shared_ptr<ui::Button> btnJoinUserExperience;
    std::shared_ptr<ui::Label> lblJoinUserExperience;
    std::shared_ptr<ui::Button> backButton;

private:
    bool needAgree_ = false;
    bool agreeUserExp_ = true;
};

// The agreement's text for a plain text view: the HTML file without its markup.
std::string agreementPlainText(const std::string& html);

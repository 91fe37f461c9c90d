/*
 * Leads a first run from the licence through the introduction to the signal that opens the app.
 * Acceptance is stored as soon as it is given, so a run cut off between the two steps resumes at
 * the introduction.
 */
#include "App/RZAppUpdateIntroductionController.h"

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"

RZAppUpdateIntroductionController::RZAppUpdateIntroductionController() = default;

void RZAppUpdateIntroductionController::viewDidLoad() {
    NavigationController::viewDidLoad();
    if (Configuration::objectForKey("KeyUpdateInroductionFinishedLicense").truth()) {
        auto intro = std::make_shared<RZIntroductionViewController>();
        intro->delegate = this;
        setViewControllers({intro});
    } else {
        auto license = std::make_shared<RZLicenseViewController>();
        license->setNeedAgree(true);
        license->delegate = this;
        setViewControllers({license});
    }
}

void RZAppUpdateIntroductionController::didAgreeLicense() {
    Configuration::setObject(true, "KeyUpdateInroductionFinishedLicense");
    auto intro = std::make_shared<RZIntroductionViewController>();
    intro->delegate = this;
    pushViewController(intro, true);
}

void RZAppUpdateIntroductionController::didFinishRead() {
    // With the acceptance removed, the next flow starts at the licence again.
    Configuration::removeObjectForKey("KeyUpdateInroductionFinishedLicense");
    Configuration::setObject(fnd::Bundle::main().bundleVersion(), "KeyFirstUseOrUpdateApp");
    // Posted last, so observers already find the build recorded.
    fnd::NotificationCenter::defaultCenter().post("CloseAndOpenApp");
}

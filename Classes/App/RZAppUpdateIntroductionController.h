#pragma once
// The first-run flow of a build: the licence agreement, then the introduction pages. Its end
// records the build under "KeyFirstUseOrUpdateApp" and posts "CloseAndOpenApp".
#include "App/RZIntroductionViewController.h"
#include "App/RZLicenseViewController.h"
#include "TrelvaneWorks/NavigationController.h"

class RZAppUpdateIntroductionController : public NavigationController,
                                          public RZLicenseViewControllerDelegate,
                                          public RZIntroductionViewControllerDelegate {
public:
    RZAppUpdateIntroductionController();
    std::string className() const override { return "RZAppUpdateIntroductionController"; }
    // Chooses the root screen: the introduction when the agreement was accepted before, else it.
    void viewDidLoad() override;
    void didAgreeLicense() override;
    void didFinishRead() override;
};

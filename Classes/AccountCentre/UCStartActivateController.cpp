/*
 * Stacks the tour pictures down the view, lays a button bar near its foot and handles the two ways
 * out. Activating goes through goNextPage, which hands the old user, the old password and the
 * return controller to a new activation form. Putting off goes through btnNextTimeClick, which the
 * custom back button shares. Whether activation is required is asked when the view loads, to
 * choose the buttons, and again at the tap, to choose the way back.
 */
#include "AccountCentre/UCStartActivateController.h"

#include "AccountCentre/UCActivateViewController.h"
#include "AccountCentre/UCActivation.h"
#include "AccountCentre/UCLook.h"
#include "AppShell/SysUtils.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"

namespace {
// The 4-inch screen's room between the pictures: after the first to the sixth.
constexpr double kTallGaps[UCStartActivateController::kPictures - 1] = {6, 7, 21, 7, 21, 7};
constexpr double kTallTop = 7;
}  // namespace

UCStartActivateController::UCStartActivateController() = default;
UCStartActivateController::~UCStartActivateController() = default;

void UCStartActivateController::viewDidLoad() {
    UCBasicViewController::viewDidLoad();
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::whiteColor());
    const bool tall = SysUtils::screenSize() == 1;
    double y = tall ? kTallTop : 0;
    for (int i = 0; i < kPictures; ++i) {
        auto picture = std::make_shared<ui::ImageView>(ui::Image::imageNamed("uc_activatestart_" + std::to_string(i + 1) + ".jpg"));
        ui::Rect f = picture->frame();
        f.origin = {0, y};
        picture->setFrame(f);
        root.addSubview(picture);
        // The gap table has one entry fewer than there are pictures, so the index test must stay:
        // without it the last picture would read past the table's end.
        y = f.maxY() + (tall && i + 1 < kPictures ? kTallGaps[i] : 0);
    }

    const double height = root.bounds().height();
    auto bar = std::make_shared<ui::ImageView>(ui::Rect(0, height - 44 - 61, root.bounds().width(), 61));
    bar->setImage(kit::stretchable(ui::Image::imageNamed("bg_2.png"), 0, 10));
    root.addSubview(bar);

    const bool required = ucactivation::activationRequired();
    // A required activation gets one button from 10 to 310; otherwise two of 145 share that span,
    // 10 to 155 and 165 to 310.
    btnActivate_ = uclook::makeActionButton(ui::Rect(10, height - 92, required ? 300 : 145, 36), UCText("Activate now"));
    btnActivate_->addTarget(this, [this] { btnActivateClick(); }, ui::ControlEventTouchUpInside);
    root.addSubview(btnActivate_);
    if (!required) {
        btnNextTime_ = uclook::makeActionButton(ui::Rect(165, height - 92, 145, 36), UCText("Next time"));
        btnNextTime_->addTarget(this, [this] { btnNextTimeClick(); }, ui::ControlEventTouchUpInside);
        root.addSubview(btnNextTime_);
    }
}

void UCStartActivateController::viewWillAppear(bool animated) {
    UCBasicViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Activate Velto account"));
    setUpCustomReturnBtnWithAction([this] { btnNextTimeClick(); });
}

// Takes away the button set up in viewWillAppear, whose action holds a bare pointer to this
// screen.
void UCStartActivateController::viewWillDisappear(bool animated) {
    UCBasicViewController::viewWillDisappear(animated);
    removeCustomReturnBtn();
}

void UCStartActivateController::btnActivateClick() { goNextPage(); }

void UCStartActivateController::goNextPage() {
    auto next = std::make_shared<UCActivateViewController>();
    // The form gets its values before the push, so they are in place whenever its view loads.
    next->setStep(0);
    next->setRetVc(retVcRef());
    next->setOldUser(oldUser_);
    next->setOldPwd(oldPwd_);
    pushScreen(next);
}

void UCStartActivateController::btnNextTimeClick() {
    if (ucactivation::activationRequired()) {
        if (ui::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    goBackAfterUCStepDone();
}

/*
 * Shows the photos of one album as pages, with bars to step, delete, export and mail. viewDidLoad
 * fetches the records into marrGetAllItem_ and builds the viewer, which asks back for pages:
 * loadPageAtIndex returns a cell at once and queues the reading, and setPage later posts the image
 * to the main thread. The album and the starting page must therefore be set before the view loads.
 * The bar buttons open sheets and alerts whose answers come back to the two delegate methods at
 * the end, told apart by tag. Work that can outlast the screen holds it weakly.
 */
#include "ZadiviDav/Controllers/PictureFullscreenViewController.h"

#include <cstdlib>
#include <functional>
#include <mutex>

#include "AppShell/FeatureCount.h"
#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OperationQueue.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/SavedPhotosAlbum.h"
#include "ZadiviDav/Controllers/ImageShowViewController.h"
#include "ZadiviDav/Controllers/InvocationOperation.h"
#include "ZadiviDav/Controllers/VaultMedia.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace {
using namespace vaultscreens;
// Chooses which stored copy is read: pages use the full-screen one, while export and mail use the
// full-size one.
constexpr int kFullScreenPicture = 1, kFullSizePhoto = 0;
constexpr int kDeletedPhotoEvent = 10022, kExportedPhotoEvent = 10020;
constexpr double kBarsAnimation = 0.5;
// After a successful export the loading view stays this many seconds longer, while the question
// about deleting is already up.
constexpr double kExportHideDelay = 0.5;
// Pages further than this from the one asked for are not worth deciphering any more.
constexpr int kPageLoadReach = 2;

ui::Application& app() { return ui::Application::sharedApplication(); }

// Test hook shared by all instances. It is set from one thread and read on the page queue, so the
// function is only touched under the mutex.
struct PageLoadGate {
    std::mutex mutex;
    std::function<void(int)> gate;
};
// The static local is built on first use, which C++ makes safe even if two threads get here
// together.
PageLoadGate& pageLoadGate() {
    static PageLoadGate slot;
    return slot;
}
}  // namespace

PictureFullscreenViewController::PictureFullscreenViewController() = default;

// The delayed hide, the notification observer, the popups and the composer all reach this object
// through a plain pointer, so each is cut off here. Page loads and the export callback hold weak
// pointers instead; cancelling the queue just spares work nobody will see.
PictureFullscreenViewController::~PictureFullscreenViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&backgroundObserver_);
    if (queue_) queue_->cancelAllOperations();
    closeAlert(alertDelete_);
    closeAlert(mailAlert_);
    for (auto& sheet : marrActionSheet_) sheet->setDelegate(nullptr);
    if (picker_) picker_->setMailComposeDelegate(nullptr);
}

// ---- Set-up and life ----

void PictureFullscreenViewController::viewDidLoad() {
    FullScreenViewController::viewDidLoad();
    hidden_ = true;
    const ui::Rect b = view()->bounds();
    imageViewTop().setFrame(ui::Rect(0, 20, 320, kBarHeight));
    imageViewBase().setFrame(ui::Rect(0, b.height() - 49, 320, 49));
    view()->setBackgroundColor(ui::Color::black());
    // The list is filled before the viewer is built, because numOfPages and pictureAt answer from
    // it. A failed fetch becomes an empty album.
    marrGetAllItem_ = vaultData().getAllPicsWithDirId(dirId_, vaultData().isSortedByAscending()).value_or(SafeBoxDataProvider::Objects{});
    imageViewer_ = std::make_shared<ImageViewer>(b, intPageIndex_, this, this);
    // Index 0 puts the viewer behind the bars that the base class already added.
    view()->insertSubview(imageViewer_, 0);
    imageViewer_->setPageIndexNeedLoad(imageViewer_->currentPageIndex());
    showTitle(imageViewer_->currentPageIndex());
    addBtnDeleteTarget(this, [this] { showDeleteActionSheet(); }, ui::ControlEventTouchUpInside);
    addBtnBackTarget(this, [this] { gotoPrePage(); }, ui::ControlEventTouchUpInside);
    addBtnPreTarget(this, [this] { gotoPrePic(); }, ui::ControlEventTouchUpInside);
    addBtnNextTarget(this, [this] { gotoNextPic(); }, ui::ControlEventTouchUpInside);
    addBtnExportTarget(this, [this] { showExportActionSheet(); }, ui::ControlEventTouchUpInside);
    // The address of backgroundObserver_ serves as the observer's identity, and its value is not
    // used. Removal has to pass the same address.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&backgroundObserver_, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                                                            [this](const fnd::Notification&) { didEnterBackground(); });
    bIsViewDidDisappear_ = false;
}

void PictureFullscreenViewController::viewWillAppear(bool animated) {
    FullScreenViewController::viewWillAppear(animated);
    app().setStatusBarHidden(true, false);
    app().setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent);
    // hidden_ has to agree with the zero alpha given to the bars below, otherwise the first tap
    // would hide bars that are already invisible.
    hidden_ = true;
    bIsViewDidDisappear_ = false;
    imageViewTop().setAlpha(0);
    imageViewBase().setAlpha(0);
    const int count = int(pictureCount());
    // Both buttons are set from the count first, then the ends are switched off, so the order
    // matters. With 3 photos and page 2, both go on and then next goes off; with a single photo
    // both stay off.
    setPreNextBtnStatus(count >= 2);
    if (intPageIndex_ == 0) setPreBtnStatus(false);
    if (intPageIndex_ == count - 1) setNextBtnStatus(false);
    changeLogoWindowLevelWithHidden(true);
}

// Gives the status bar back to the screen that follows, whichever way this one is left.
void PictureFullscreenViewController::viewWillDisappear(bool animated) {
    FullScreenViewController::viewWillDisappear(animated);
    app().setStatusBarHidden(false, false);
    app().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void PictureFullscreenViewController::viewDidDisappear(bool animated) {
    FullScreenViewController::viewDidDisappear(animated);
    // From here on a finishing export shows no alert, because imageDidFinishSaving looks at this
    // flag.
    bIsViewDidDisappear_ = true;
    createLogoWindow();
    for (auto& sheet : marrActionSheet_) {
        // The delegate goes first, so that dismissing the sheet cannot come back as an answer and
        // start a delete or an export.
        sheet->setDelegate(nullptr);
        if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    marrActionSheet_.clear();
}

// Serves the back button, and also deleteItem once the album has no photo left.
void PictureFullscreenViewController::gotoPrePage() {
    app().setStatusBarHidden(false, false);
    app().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    playBtnClickSound();
    createLogoWindow();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PictureFullscreenViewController::didEnterBackground() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&backgroundObserver_);
    // Set here too, although the view has not disappeared, so that an export ending in the
    // background raises no alert. viewWillAppear clears it again.
    bIsViewDidDisappear_ = true;
    closeAlert(alertDelete_);
    closeAlert(mailAlert_);
    app().setStatusBarHidden(false, false);
    app().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

// Takes an alert down without its answer being acted on: the delegate is cleared before the
// dismissal. An empty slot is ignored, and the slot keeps its closed alert until replaceAlert puts
// another there.
void PictureFullscreenViewController::closeAlert(std::shared_ptr<ui::AlertView>& slot) {
    if (!slot) return;
    slot->setDelegate(nullptr);
    if (slot->isVisible()) slot->dismissWithClickedButtonIndex(0, false);
}

// Keeps at most one alert up per slot. alertDelete_ is shared by the export failure and the
// question about deleting, mailAlert_ by the missing mail account and the mail result, so a newer
// message pushes out the older one.
void PictureFullscreenViewController::replaceAlert(std::shared_ptr<ui::AlertView>& slot, std::shared_ptr<ui::AlertView> alert) {
    closeAlert(slot);
    slot = std::move(alert);
    slot->show();
}

// ---- The pages ----

std::size_t PictureFullscreenViewController::pictureCount() const { return marrGetAllItem_.size(); }

// The sign is tested before the cast, because a negative index turned into size_t would become a
// huge number. Callers must expect null.
store::ObjectPtr PictureFullscreenViewController::pictureAt(int index) const {
    return index >= 0 && std::size_t(index) < marrGetAllItem_.size() ? marrGetAllItem_[std::size_t(index)] : nullptr;
}

// The queue is not made until the first page is asked for, so before that the count is 0.
std::size_t PictureFullscreenViewController::queuedPageLoads() const { return queue_ ? queue_->operationCount() : 0; }

int PictureFullscreenViewController::numOfPages(CustomViewer&) { return int(pictureCount()); }

// Returns a cell without waiting for its picture, which setPage delivers later. The viewer may
// pass a used cell; anything that is not an ImageViewerCell, null included, leads to a new one.
std::shared_ptr<ui::View> PictureFullscreenViewController::loadPageAtIndex(int index, std::shared_ptr<ui::View> reuseView) {
    if (!queue_) {
        queue_ = std::make_shared<fnd::OperationQueue>("FullScreenPages");
        queue_->setMaxConcurrentOperationCount(1);
    }
    // Operation ids are page indexes, so distance can be judged from the id alone. Asking for page
    // 5 keeps the loads for 3 to 7 and cancels those for 2 or 8.
    queue_->cancelOperations([index](fnd::OperationQueue::OperationId id) { return std::abs(id - index) > kPageLoadReach; });
    // The name is read here: the picture's record belongs to the main thread, whose fetches
    // rewrite it while the load runs.
    const auto picture = pictureAt(index);
    std::string fileName = picture ? picture->valueForKey("fileName").asString("") : std::string();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The load carries the index and the name by value and locks the weak pointer when it runs. A
    // load that outlives the screen does nothing, and one that is running keeps the screen alive
    // until it ends.
    InvocationOperation load([weak, index, fileName = std::move(fileName)] {
        if (auto self = std::static_pointer_cast<PictureFullscreenViewController>(weak.lock())) self->setPage(index, fileName);
    });
    // The id must be set before the operation is queued, since later calls decide by it whether to
    // cancel.
    load.setOperationId(index);
    load.addTo(*queue_);
    if (auto cell = std::dynamic_pointer_cast<ImageViewerCell>(reuseView)) {
        // Clears the photo the cell showed before, which would otherwise stand on the new page
        // until its own picture arrives.
        cell->setContent(nullptr);
        return cell;
    }
    return std::make_shared<ImageViewerCell>(view()->bounds());
}

void PictureFullscreenViewController::setPageLoadGate(std::function<void(int)> gate) {
    PageLoadGate& slot = pageLoadGate();
    std::lock_guard g(slot.mutex);
    slot.gate = std::move(gate);
}

// Runs on the page queue. It reads and deciphers there, then hands the image to the main thread.
// With no name, no key or an unreadable file it returns quietly and the cell stays empty.
void PictureFullscreenViewController::setPage(int index, const std::string& fileName) {
    // The key as it is now: nothing is deciphered once the vault locked.
    const auto key = vaultData().defaultAudioName();
    if (fileName.empty() || !key) return;
    std::function<void(int)> gate;
    {
        PageLoadGate& slot = pageLoadGate();
        std::lock_guard g(slot.mutex);
        // The gate is copied under the lock and called after it is released. A test can hold a
        // load inside the gate and still call setPageLoadGate without a deadlock.
        gate = slot.gate;
    }
    if (gate) gate(index);
    std::shared_ptr<const ui::Image> image = imageWithName(fileName, *key, kFullScreenPicture, nullptr);
    if (!image) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Views may only be touched on the main thread. The weak pointer is locked again there,
    // because the screen may have gone between the post and its turn, and the index travels along
    // to say which page the image is for.
    fnd::RunLoop::main().post([weak, index, image = std::move(image)] {
        if (auto self = std::static_pointer_cast<PictureFullscreenViewController>(weak.lock()))
            self->imageViewer_->setContent(image, index);
    });
}

void PictureFullscreenViewController::addGesture(ui::ScrollView& scrollView) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { selectItem(); });
    scrollView.addGestureRecognizer(tap);
}

// Pages count from 0 and the title from 1, so page 0 of 5 reads " 1 / 5".
void PictureFullscreenViewController::showTitle(int shown) {
    lblTitle().setText(fnd::format(" %d / %d", {long(shown + 1), long(pictureCount())}));
}

// Brings the title, the step buttons and intPageIndex_ into line with the page given. With 3
// photos, page 0 turns previous off and next on, page 1 has both on, and page 2 turns next off.
// With fewer than two photos the buttons stay as viewWillAppear left them.
void PictureFullscreenViewController::setPageTitle(int index) {
    showTitle(index);
    const int count = int(pictureCount());
    if (count >= 2) {
        if (index == count - 1) {
            setNextBtnStatus(false);
            setPreBtnStatus(true);
        } else {
            setPreBtnStatus(index != 0);
            setNextBtnStatus(true);
        }
    }
    intPageIndex_ = index;
}

void PictureFullscreenViewController::gotoPrePic() {
    const int a = imageViewer_->currentPageIndex();
    if (a > 0) {
        // The page being moved to is a - 1, whose number in the title is a: from page 3 the title
        // becomes 3.
        lblTitle().setText(fnd::format(" %d / %d", {long(a), long(pictureCount())}));
        imageViewer_->setPageIndexNeedLoad(a - 1);
        imageViewer_->resetScrollView(a - 1);
        setNextBtnStatus(true);
    }
    // a is still the page before the step, so 1 means the step has just reached page 0, and 0
    // means it was there already.
    if (a <= 1) setPreBtnStatus(false);
}

void PictureFullscreenViewController::gotoNextPic() {
    const int a = imageViewer_->currentPageIndex();
    const int count = int(pictureCount());
    if (a < count - 1) {
        // The target page is a + 1, so its number in the title is a + 2.
        lblTitle().setText(fnd::format(" %d / %d", {long(a + 2), long(count)}));
        imageViewer_->setPageIndexNeedLoad(a + 1);
        imageViewer_->resetScrollView(a + 1);
        setPreBtnStatus(true);
    }
    // True when the page just reached is the last: with 5 photos, stepping from page 3 to page 4
    // gives 3 + 2 == 5.
    if (count == a + 2) setNextBtnStatus(false);
}

// Flips hidden_ inside the animation block, so the fade and the flag change together. When the
// bars come up they are also brought to the front, above the viewer.
void PictureFullscreenViewController::selectItem() {
    ui::View::animate(kBarsAnimation, [this] {
        hidden_ = !hidden_;
        const double alpha = hidden_ ? 0 : 1;
        if (!hidden_) {
            createLogoWindow();
            app().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
        } else {
            changeLogoWindowLevelWithHidden(true);
        }
        imageViewTop().setAlpha(alpha);
        imageViewBase().setAlpha(alpha);
        if (!hidden_) {
            view()->bringSubviewToFront(&imageViewTop());
            view()->bringSubviewToFront(&imageViewBase());
        }
    });
    // Reads hidden_ after the flip, and so relies on animate having run its block before it
    // returns.
    app().setStatusBarHidden(hidden_, true);
}

// ---- Delete ----

void PictureFullscreenViewController::showPopup(const std::shared_ptr<ui::ActionSheet>& sheet) {
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view().get());
    std::erase_if(marrActionSheet_, [](const auto& kept) { return !kept->isVisible(); });
    marrActionSheet_.push_back(sheet);
}

void PictureFullscreenViewController::showDeleteActionSheet() {
    auto sheet = std::make_shared<ui::ActionSheet>(text("Do you really want to delete current picture"), this, text("Cancel"),
                                                   text("Delete"));
    sheet->setTag(kDeleteSheetTag);
    showPopup(sheet);
}

// Uses the album grid's own list of files, so that a photo deleted here loses the same files as
// one deleted there.
std::vector<std::string> PictureFullscreenViewController::getDeleteFilePath(const store::ObjectPtr& picture) {
    return ImageShowViewController::getDeleteFilePath(picture);
}

// Deletes the photo on the current page, after the delete sheet or after the question that follows
// an export. Files, record and list entry go first, then the viewer is reloaded and moved to a
// neighbour.
void PictureFullscreenViewController::deleteItem() {
    const int i = imageViewer_->currentPageIndex();
    // The way the user last moved, before the reload's own scrolling changes it.
    const int direction = imageViewer_->swipDir();
    const auto picture = pictureAt(i);
    if (!picture) return;
    // The paths are worked out from the record, so this comes before the record is removed.
    for (const auto& path : getDeleteFilePath(picture)) fnd::FileManager::removeItem(path);
    vaultData().removePic(picture);
    FeatureCount::sharedFetureCount().count(kDeletedPhotoEvent);
    // The list must shrink before the reload below, because the viewer gets its page count from it
    // through numOfPages.
    marrGetAllItem_.erase(marrGetAllItem_.begin() + i);
    imageViewer_->reloadDataWithCurrentPageIndex(i);
    // n is the count after the erase, so i == n means the last page was deleted. Of three photos,
    // deleting page 2 forwards gives n = 2 and p = 1; deleting page 0 forwards leaves p at 0, now
    // the former second photo. Backwards, deleting page 2 shows page 1.
    const int n = int(pictureCount());
    int p = i;
    switch (direction) {
    case 0:
        // Moving forwards: the next photo moves into place, or the new last one shows.
        p = i == n ? i - 1 : i;
        imageViewer_->setPageIndexNeedLoad(p);
        break;
    case 1:
        // Moving backwards: the previous photo shows.
        p = i > 0 ? i - 1 : 0;
        imageViewer_->setPageIndexNeedLoad(p);
        break;
    default: break;
    }
    // With nothing left there is no page to scroll to or number, and the screen is left further
    // down.
    if (n > 0) {
        imageViewer_->resetScrollView(p);
        showTitle(p);
        intPageIndex_ = p;
    }
    if (auto* nav = navigationController()) {
        const auto& stack = nav->viewControllers();
        // Looks for this screen in the stack and tells the grid directly below it that its photos
        // changed. The search starts at 1 because entry 0 has nothing below it.
        for (std::size_t k = 1; k < stack.size(); ++k)
            if (stack[k].get() == this)
                if (auto* grid = dynamic_cast<ImageShowViewController*>(stack[k - 1].get())) grid->setDataChanged(true);
    }
    // An empty album closes the screen, and a single remaining photo has no neighbour to step to.
    if (n == 0)
        gotoPrePage();
    else if (n == 1)
        setPreNextBtnStatus(false);
}

// ---- Export ----

void PictureFullscreenViewController::showExportActionSheet() {
    auto sheet = std::make_shared<ui::ActionSheet>("", this, text("Cancel"), "",
                                                   std::vector<std::string>{text("Export to Cameraroll"), text("Share by Email")});
    sheet->setTag(kExportSheetTag);
    showPopup(sheet);
}

// Checks the permission before anything is deciphered. The full-size copy is then read on the
// calling thread, and the loading view stays up until imageDidFinishSaving hears the result.
void PictureFullscreenViewController::exportPic() {
    if (!vaultmedia::photoLibraryMayBeWritten()) {
        showAlertViewWithMessage(text("Dear, You don't authorize the app access your photo data, it can not complete your request"), "",
                                 nullptr, text("OK"), std::nullopt, 0);
        return;
    }
    const auto picture = pictureAt(imageViewer_->currentPageIndex());
    const auto key = vaultData().defaultAudioName();
    std::shared_ptr<const ui::Image> image;
    if (picture && key) image = initImageWithName(picture->valueForKey("fileName").asString(""), *key, kFullSizePhoto, nullptr);
    createLoadingViewWithIndicator(text("Importing to user ablum"), IndicatorView::DarkBoxWithSpinner);
    showLoadingView();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Saving may finish after the screen has gone, so the callback holds it weakly and is then
    // dropped.
    auto done = [weak](const std::optional<dev::AssetsError>& error) {
        if (auto self = std::static_pointer_cast<PictureFullscreenViewController>(weak.lock())) self->imageDidFinishSaving(error);
    };
    // A full-size picture that does not read is an export that failed.
    vaultmedia::savePictureToSavedPhotos(std::move(image), done);
}

// Ends an export. If the user has left the screen, a success is still counted but no alert is
// shown.
void PictureFullscreenViewController::imageDidFinishSaving(const std::optional<dev::AssetsError>& error) {
    // Comes before every return, so it happens on success, on failure and when the screen is no
    // longer showing.
    startAutoLock();
    if (error) {
        if (bIsViewDidDisappear_) return;
        hideLoadingView();
        replaceAlert(alertDelete_, std::make_shared<ui::AlertView>(text("Export error"), text("Sorry! the photos export fail"), nullptr,
                                                                   text("I know it")));
        return;
    }
    FeatureCount::sharedFetureCount().count(kExportedPhotoEvent);
    if (bIsViewDidDisappear_) return;
    // Filed under this object, so that the destructor's cancelPerforms can withdraw it; the block
    // uses a plain pointer.
    fnd::RunLoop::main().performAfter(this, "hideLoadingView", kExportHideDelay, [this] { hideLoadingView(); });
    showExportConfirmDeleteAlert();
}

void PictureFullscreenViewController::showExportConfirmDeleteAlert() {
    auto alert = std::make_shared<ui::AlertView>(text("Done export photos"),
                                                 text("Done export photos, do you need to delete the potos you exported. if deleted, "
                                                      "you also can import from your ablum"),
                                                 this, text("Cancel"), std::vector<std::string>{text("Delete")});
    // The tag is what lets alertViewClickedButtonAtIndex take button 1 as a delete; the failure
    // alert has no delegate and never gets there.
    alert->setTag(kExportDoneTag);
    replaceAlert(alertDelete_, alert);
}

// ---- Mail ----

void PictureFullscreenViewController::explorToEmail() {
    if (ui::MailComposeViewController::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void PictureFullscreenViewController::displayComposerSheet() {
    const auto picture = pictureAt(imageViewer_->currentPageIndex());
    const auto key = vaultData().defaultAudioName();
    // Without a record or a key there is nothing to attach, so no composer opens.
    if (!picture || !key) return;
    picker_ = std::make_shared<ui::MailComposeViewController>();
    picker_->setMailComposeDelegate(this);
    // If the full-size copy does not read, the composer still opens, with the subject but no
    // attachment.
    if (auto image = initImageWithName(picture->valueForKey("fileName").asString(""), *key, kFullSizePhoto, nullptr))
        picker_->addAttachmentData(image->jpegData(1.0), "image/jpeg", "pic");
    picker_->setSubject(text("My photo"));
    presentViewController(picker_, true);
}

void PictureFullscreenViewController::launchMailAppOnDevice() {
    auto alert = std::make_shared<ui::AlertView>(text("Email share fail"), text("You do not have config your Email"), this, text("Cancel"),
                                                 std::vector<std::string>{text("I know it")});
    alert->setTag(kMailAccountTag);
    replaceAlert(mailAlert_, alert);
}

void PictureFullscreenViewController::mailComposeControllerDidFinish(ui::MailComposeViewController& composer,
                                                                     ui::MailComposeResult result, const std::string&) {
    // Some results may have no text, and then the composer closes without a message.
    if (auto told = vaultmedia::mailResultText(result)) messageShow(*told);
    composer.setMailComposeDelegate(nullptr);
    composer.dismissViewControllerAnimated(true);
    // Released last, because composer is normally the object that picker_ holds and it is used up
    // to the line above.
    picker_.reset();
}

void PictureFullscreenViewController::messageShow(const std::string& message) {
    replaceAlert(mailAlert_, std::make_shared<ui::AlertView>(message, "", nullptr, text("OK")));
}

// ---- Answers ----

void PictureFullscreenViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (sheet.tag() == kDeleteSheetTag && buttonIndex == 0) deleteItem();
    // The indexes follow the order of the titles given in showExportActionSheet: 0 exports, 1
    // mails, and other buttons do nothing.
    if (sheet.tag() == kExportSheetTag) {
        if (buttonIndex == 0) exportPic();
        else if (buttonIndex == 1) explorToEmail();
    }
}

// Button 0 is Cancel in both alerts, so only button 1 acts: it deletes the photo after an export,
// or opens a mailto link when no mail account is set up.
void PictureFullscreenViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kExportDoneTag && buttonIndex == 1) deleteItem();
    if (alert.tag() == kMailAccountTag && buttonIndex == 1) app().openURL(vaultmedia::mailtoURL(text("My photo")));
    alert.setDelegate(nullptr);
}

#pragma once
// An album's photos full screen, one a page, swiped sideways. Each page is deciphered from the
// picture's full-screen copy on a queue of one, which is given the copy's name: the records stay
// on the main thread. The loads of pages two or more away from the one asked for are dropped
// before they start. A tap shows or hides the bars and the status bar; from
// the bars the user steps through the photos, deletes the one shown, exports it to the saved
// photos (then may delete it from the vault) or mails it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/MailComposeViewController.h"
#include "ZadiviDav/Controllers/FullScreenViewController.h"
#include "ZadiviDav/Views/Media/CustomViewer.h"

namespace dev {
struct AssetsError;
}
namespace fnd {
class OperationQueue;
}
namespace ui {
class Image;
}

class PictureFullscreenViewController : public FullScreenViewController,
                                        public CustomViewerDataSource,
                                        public CustomViewerDelegate,
                                        public ui::ActionSheetDelegate,
                                        public ui::AlertViewDelegate,
                                        public ui::MailComposeViewControllerDelegate {
public:
    static constexpr int kDeleteSheetTag = 1987, kExportSheetTag = 1988;
    static constexpr int kExportDoneTag = 3498, kMailAccountTag = 9005;

    PictureFullscreenViewController();
    ~PictureFullscreenViewController() override;
    std::string className() const override { return "PictureFullscreenViewController"; }

    std::int64_t dirId() const { return dirId_; }
    void setDirId(std::int64_t dirId) { dirId_ = dirId; }
    int intPageIndex() const { return intPageIndex_; }
    void setIntPageIndex(int index) { intPageIndex_ = index; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- The pages ----
    int numOfPages(CustomViewer& viewer) override;
    std::shared_ptr<ui::View> loadPageAtIndex(int index, std::shared_ptr<ui::View> reuseView) override;
    void addGesture(ui::ScrollView& scrollView) override;
    void setPageTitle(int currentPageIndex) override;
    void gotoPrePage();
    void gotoPrePic();
    void gotoNextPic();
    // Shows or hides the bars and the status bar.
    void selectItem();

    // ---- Delete, export, mail ----
    void showDeleteActionSheet();
    void deleteItem();
    // The thumbnail, full-screen and full-size files of a picture.
    static std::vector<std::string> getDeleteFilePath(const store::ObjectPtr& picture);
    void showExportActionSheet();
    void exportPic();
    void imageDidFinishSaving(const std::optional<dev::AssetsError>& error);
    void showExportConfirmDeleteAlert();
    void explorToEmail();
    void displayComposerSheet();
    void launchMailAppOnDevice();
    void mailComposeControllerDidFinish(ui::MailComposeViewController& composer, ui::MailComposeResult result,
                                        const std::string& error) override;
    void messageShow(const std::string& text);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void didEnterBackground();

    ImageViewer& imageViewer() const { return *imageViewer_; }
    std::size_t pictureCount() const;
    std::size_t queuedPageLoads() const;
    // Tests: called on the page-loading queue with the page as its load is about to read the
    // picture; a test holds the load there. Null for none.
    static void setPageLoadGate(std::function<void(int page)> gate);

private:
    // The picture on a page; none for a page no longer in the list.
    store::ObjectPtr pictureAt(int index) const;
    void setPage(int index, const std::string& fileName);
    void showTitle(int shown);
    void showPopup(const std::shared_ptr<ui::ActionSheet>& sheet);
    void replaceAlert(std::shared_ptr<ui::AlertView>& slot, std::shared_ptr<ui::AlertView> alert);
    void closeAlert(std::shared_ptr<ui::AlertView>& slot);

    std::int64_t dirId_ = 0;
    std::atomic<int> intPageIndex_{0};
    std::vector<store::ObjectPtr> marrGetAllItem_;
    std::shared_ptr<ImageViewer> imageViewer_;
    std::shared_ptr<fnd::OperationQueue> queue_;
    std::vector<std::shared_ptr<ui::ActionSheet>> marrActionSheet_;
    std::shared_ptr<ui::MailComposeViewController> picker_;
    std::shared_ptr<ui::AlertView> alertDelete_, mailAlert_;
    bool bIsViewDidDisappear_ = false;
    char backgroundObserver_ = 0;
};

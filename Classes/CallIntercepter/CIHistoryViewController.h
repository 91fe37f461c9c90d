#pragma once
// The History tab: blocked calls, newest first, under a statistics bar whose counters filter the
// list. A record not seen yet stands out once and is marked read. Rows offer calling, texting and
// the lists; a swipe deletes one record, and an edit mode deletes many on a serial queue behind a
// progress overlay.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIBlockStatisticBarView.h"
#include "CallIntercepter/CIListEmptyView.h"
#include "CallIntercepter/CIPhoneActions.h"
#include "CallIntercepter/CIPopupGuard.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace fnd {
class OperationQueue;
}
namespace ui {
class Button;
class ImageView;
class Label;
class Window;
}  // namespace ui

class CIHistoryViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::AlertViewDelegate,
                                public CIListEmptyViewDelegate,
                                public CIBlockStatisticBarViewDelegate {
public:
    enum Filter { kFilterAll = 2000, kFilterBlack = 2001, kFilterStranger = 2002, kFilterContact = 2003 };
    enum Tag { kRowSheet = 1, kMoveToBlackQuestion = 1100, kMoveToWhiteQuestion = 1101, kDeleteQuestion = 1102,
               kLoadingOverlay = 800, kLoadingIndicator = 801, kSelectAllButton = 1103, kSelectAllLabel = 1104,
               kNameLabel = 3002, kPlaceLabel = 3003, kTimeLabel = 3004, kKindLabel = 3005, kCheckBox = 3006 };

    CIHistoryViewController();
    ~CIHistoryViewController() override;
    std::string className() const override { return "CIHistoryViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Back to all records, unless in edit mode.
    void autoToCallTotal();
    void blockStatisticBarTappedAtIndex(CIBlockStatisticBarView&, int tag) override;
    void cilistEmptyViewTappedAddAction(CIListEmptyView&, ui::Button&) override { addVcardBtnTapped(); }
    // The Black List tab with its add-source sheet.
    void addVcardBtnTapped();

    void EditBtnTapped();
    void CancelBtnTapped();
    void endEditStatus();
    void EditAllBtnTapped();
    void EditNoneBtnTapped();
    void DelBtnTapped();
    void createIndicatorWithTypeLoading(const std::string& text);
    void hideLoadingView();
    void doTel();
    void doSms();
    void _updateTableView();
    void _updateBlockStatisticBar();
    void _updateEmptyView();
    void _applicationBecomeActive();
    void didEnterBackground();
    void _showEmptyPhoneNumberAlert();

    // The batch job, on the deletion queue: deletes the records from the store one by one and
    // stops before the next one once `stop` is set. Gives the records it deleted; `allSaved`, when
    // given, turns false when the store refused some.
    static std::vector<CIRow> removeHistoryListWithArray(CIDataManager& store, const std::vector<CIRow>& records,
                                                         const std::atomic<bool>& stop, bool* allSaved = nullptr);
    // On the main thread: deleted records leave the screen's arrays and selection.
    void dropRecords(const std::vector<CIRow>& records);

    int numberOfRowsInSection(ui::TableView&, int) override { return int(currentArray().size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 58; }
    std::optional<bool> canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return !isEditHistory_; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    void willBeginEditingRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didEndEditingRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    int blockStatisticIndex() const { return blockStatisticIndex_; }
    bool isEditHistory() const { return isEditHistory_; }
    const std::vector<CIRow>& records() const { return marrayList_; }
    const std::vector<CIRow>& currentArray() const;
    const std::vector<CIRow>& selection() const { return marrayEdit_; }
    CIBlockStatisticBarView& statisticBar() const { return *bsbView_; }
    CIListEmptyView& emptyView() const { return *emptyView_; }
    ui::TableView& tableView() const { return *tblList_; }
    // The edit toolbar: in the screen's window from the first edit on, below the screen until then.
    const std::shared_ptr<ui::ImageView>& editToolbar() const { return imgvEdit_; }
    const std::shared_ptr<ui::View>& loadingView() const { return vLoading_; }
    // Whether a batch deletion is queued or running.
    bool isDeleting() const;

private:
    std::vector<CIRow>& arrayOfFilter(int filter);
    void setRightButton(bool removeByRule);
    bool filterKindIsEmpty() const;
    void layoutFrames(bool edit);
    void setSelectAllButton(bool all);
    void startBatchDeletion();
    void offerListChange(int listType, const std::string& number);
    void notice(const std::string& text, const std::string& button);
    void observeBackground();
    double screenHeightOfClass() const;
    ui::Window* hostWindow();

    std::shared_ptr<ui::TableView> tblList_;
    std::vector<CIRow> marrayList_, marrayBlack_, marrayStranger_, marrayContact_, marrayEdit_;
    std::shared_ptr<CIBlockStatisticBarView> bsbView_;
    std::shared_ptr<ui::ImageView> imgvEdit_;
    std::shared_ptr<ui::Button> btnSelectAll_;
    std::shared_ptr<ui::Label> lblSelectAll_;
    std::shared_ptr<CIListEmptyView> emptyView_;
    int blockStatisticIndex_ = kFilterAll;
    bool isEditHistory_ = false;
    CIRow dictSelectItem_;
    // Read by the deletion queue: set once the screen has gone or the app went to the background.
    std::shared_ptr<std::atomic<bool>> bIsViewDidDisappear_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<fnd::OperationQueue> queue_;
    std::shared_ptr<std::atomic<int>> pendingBatches_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<ui::View> vLoading_;
    std::uint64_t backgroundObserver_ = 0, activeObserver_ = 0;
    CIPhoneActions phoneActions_;
    CIPopupGuard popups_;
};

#pragma once
// The black or white list tab: the list's numbers with their name or description, place and way
// of joining; adding from the address book or by hand, deleting by a swipe or a confirmed sheet,
// calling and texting. An empty list shows CIListEmptyView.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIListEmptyView.h"
#include "CallIntercepter/CIPhoneActions.h"
#include "CallIntercepter/CIPopupGuard.h"
#include "UI/ActionSheet.h"
#include "UI/PeoplePickerNavigationController.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class CIListViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::ActionSheetDelegate,
                             public ui::PeoplePickerNavigationControllerDelegate,
                             public CIListEmptyViewDelegate {
public:
    enum SheetTag { kAddSourceSheet = 0, kRowSheet = 1, kConfirmDeleteSheet = 2 };

    ~CIListViewController() override;
    std::string className() const override { return "CIListViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The shown list becomes the entries in reverse order; null is ignored.
    void setArrayList(const CIList* list);
    // The add-source sheet: from the address book or typed in.
    void addVcardBtnTapped();
    void cilistEmptyViewTappedAddAction(CIListEmptyView&, ui::Button&) override { addVcardBtnTapped(); }
    void doTel();
    void doSms();

    int numberOfRowsInSection(ui::TableView&, int) override { return int(arrayList_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 50; }
    std::optional<bool> canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    void willBeginEditingRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didEndEditingRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    void peoplePickerNavigationControllerDidCancel(ui::PeoplePickerNavigationController& picker) override;
    // Takes every phone number of the person onto this list and closes the picker; always false,
    // so the picker never goes on to the person's details.
    bool shouldContinueAfterSelectingPerson(ui::PeoplePickerNavigationController& picker,
                                            const ui::PickerPerson& person) override;
    bool shouldContinueAfterSelectingPersonProperty(ui::PeoplePickerNavigationController&, const ui::PickerPerson&,
                                                    int, int) override {
        return false;
    }

    int listType() const { return listType_; }
    const std::vector<CIRow>& arrayList() const { return arrayList_; }
    CIListEmptyView& emptyView() const { return *emptyView_; }
    ui::TableView& tableView() const { return *tblList_; }
    // The row display: the main line and the place line of an entry.
    static std::string mainLine(const fnd::Dictionary& entry);
    static std::string placeLine(const fnd::Dictionary& entry);

protected:
    CIListViewController(int listType, const char* titleKey);

private:
    void deleteEntryAtRow(std::size_t row);
    // The empty view and the right button follow the list.
    void updateEmptyViewAndAddButton();
    std::optional<std::string> rememberedNumber() const;

    const int listType_;
    const char* const titleKey_;
    std::shared_ptr<ui::TableView> tblList_;
    std::vector<CIRow> arrayList_;
    std::shared_ptr<CIListEmptyView> emptyView_;
    std::size_t tagDidSelect_ = 0;
    std::weak_ptr<ui::TableViewCell> retainCell_;
    std::shared_ptr<ui::PeoplePickerNavigationController> picker_;
    CIPhoneActions phoneActions_;
    CIPopupGuard popups_;
};

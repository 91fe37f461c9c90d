/*
 * Gathers the callbacks of the table, picker, sheet, composer, server query and number entry in
 * one controller, which keeps the state they share. The tapped row steers the picker callbacks,
 * and the confirmed choices steer the query. The views are created in viewDidLoad, so the
 * accessors that return references to them can be used only after that. The controller has to be
 * owned by a shared_ptr, because starting a server query calls shared_from_this.
 */
#pragma once
// Asking the carrier by text message how much of the month's allowance is used: the user picks the
// number's province, carrier and brand; the query code and service number come from the carrier
// query server (and are kept until the next choice), and the message composer opens with both. The
// carrier's answer is then entered as this month's use, which calibrates the recorder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetworkTraffic/CarrierServiceHelper.h"
#include "NetworkTrafficScreens/AlertTextViewController.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/MessageComposeViewController.h"
#include "UI/PickerView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

// Declaring these is enough here, since a shared_ptr can hold an incomplete type and return a
// reference to it.
class CustomPicker;
class UpdateIndicator;

class RemainMessageQueryController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::PickerViewDataSource,
                                     public ui::PickerViewDelegate,
                                     public ui::ActionSheetDelegate,
                                     public ui::MessageComposeViewControllerDelegate,
                                     public QueryMessageCodeDelegate,
                                     public AlertTexttDelegate {
public:
    // Hides (true) or shows again (false) the settings guide's logo window over the status bar.
    static std::function<void(bool hidden)>& logoWindowHook();

    RemainMessageQueryController();
    ~RemainMessageQueryController() override;
    std::string className() const override { return "RemainMessageQueryController"; }
    // Read in viewWillAppear, so set it before the screen is shown; an empty title gives the
    // default one.
    void setStrNavCtrlTitle(const std::string& t) { strNavCtrlTitle_ = t; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    // Section 0 holds province, carrier and brand in that order, and section 1 the month's use.
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 3 : 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    // Leaves room for the send button, which ends 50 points down.
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override { return section == 0 ? 60 : 0; }
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override;
    void didPresentActionSheet(ui::ActionSheet& sheet) override;
    void messageComposeViewControllerDidFinish(ui::MessageComposeViewController&, ui::MessageComposeResult result) override;
    void queryMessageCodeFinished(const std::optional<fnd::Dictionary>& reply) override;
    void queryMessageCodeFailed() override;
    // Takes the typed month figure in megabytes; one below today's use is replaced by today's use.
    void setTextFieldValue(const std::string& text) override;

    void sendSMSAction();
    void _confirmWarningPointPicker();
    void _cancelWarningPointPicker();
    void btnCancelExportClick();
    void _popMe();
    void userDidSelect();
    void showCustomPicker();
    void _sendMessageWithReciever(const std::string& reciever, const std::string& queryCode);

    int selectedProvince() const { return selectedProvince_; }
    int netWorkType() const { return netWorkType_; }
    const std::string& queryKey() const { return queryKey_; }
    const std::string& queryCode() const { return queryCode_; }
    const std::string& queryReciever() const { return queryReciever_; }
    // 0 is province, 1 carrier, 2 brand. It must be set before showCustomPicker or the confirm
    // step.
    void setSelectedRow(int row) { selectedRow_ = row; }
    ui::TableView& myTableView() const { return *myTableView_; }
    CustomPicker& picker() const { return *picker_; }
    // Null unless a server query is showing its waiting view.
    UpdateIndicator* updateIndicator() const { return updaIndicator_.get(); }

private:
    void showAlert(const std::string& message);
    void removeIndicator();
    std::string provinceName(const std::vector<std::string>& list) const;

    // -1 means nothing chosen; otherwise these are indexes into the province lists, the carriers
    // and the table's rows.
    int selectedProvince_ = -1, netWorkType_ = -1, selectedRow_ = -1;
    // queryCode_ is the message text and queryReciever_ the number it goes to; either may hold the
    // server's "NULL".
    std::string queryKey_, queryCode_, queryReciever_, strNavCtrlTitle_;
    // selectedProvince_ indexes all three, so their entries must stay in the same order.
    std::vector<std::string> YD_Codes_, LT_Codes_, DX_Codes_;
    std::shared_ptr<ui::TableView> myTableView_;
    std::shared_ptr<CustomPicker> picker_;
    std::shared_ptr<UpdateIndicator> updaIndicator_;
    std::shared_ptr<ui::AlertView> alertMessage_;
    std::shared_ptr<ui::ActionSheet> sheet_;
    std::vector<std::shared_ptr<ui::AlertView>> alerts_;
    // Today's use in megabytes, as it stood when the number entry was opened.
    double todayMB_ = 0;
};

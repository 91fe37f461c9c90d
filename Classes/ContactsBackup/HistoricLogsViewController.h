/*
 * One object serves as the table's data source and delegate, the alert delegate and the receiver
 * of the inventory, delete, restore and address book callbacks, so the results of all these jobs
 * come back to the same members. Rows are counted from listData_, and http_ is held by value, so
 * it lives exactly as long as the screen. The table, the hud and the alerts sit behind shared
 * pointers that start out null.
 */
#pragma once
// The older list of the backups the service keeps: each row's date, size and contact count; a row
// restores its backup into the address book after a confirmation; Edit deletes rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/HTTP.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class CustomAlertView;
class Hud;
struct ContactsArchiveRestore;

class HistoricLogsViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::AlertViewDelegate,
                                   public MultiServiceInventoryProtocol,
                                   public MultiServiceDeleteProtocol,
                                   public RestoreProtocol,
                                   public ABRecoveryDelegate {
public:
    // The two tags differ so that a cell's date label and size label can be told apart by tag.
    static constexpr int kDateLabelTag = 10;
    static constexpr int kSizeLabelTag = 11;
    // Larger downloads show their progress.
    static constexpr std::int64_t kProgressShownAbove = 10486783;

    HistoricLogsViewController();
    ~HistoricLogsViewController() override;
    std::string className() const override { return "HistoricLogsViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void prepareData();
    void edit();
    void done();

    // Read from the vector on every call, so after listData_ changes the table has to be told
    // before it asks for rows by their old positions.
    int numberOfRowsInSection(ui::TableView&, int) override { return int(listData_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 60; }
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void inventoryDidFinishLoad(const MultiServiceInventoryResponse& response) override;
    void inventoryLoadingFailed(const net::Error& error) override;
    // The reply is optional: a request can finish without one, so it has to be tested before its
    // fields are read.
    void deleteDidFinished(const std::optional<Response>& response) override;
    void deleteFailed(const net::Error& error) override;
    void restoreFinished(const std::optional<AddressBookResponse>& response) override;
    void restoreFailed(const net::Error& error) override;
    void receiveBytes(std::int64_t received, std::int64_t expected, double seconds) override;
    void parse(ABRecovery& recovery, std::int32_t index, std::int32_t total) override;
    void recover(ABRecovery& recovery, std::int32_t state) override;

    // Gives a plain pointer that is null until a hud exists; ownership stays with the screen.
    Hud* hud() const { return hud_.get(); }
    const std::vector<Record>& listData() const { return listData_; }
    // Dereferences the pointer unchecked, so it may be called only once the table has been
    // created.
    ui::TableView& tableView() const { return *tableView_; }
    std::int32_t totalsize() const { return totalsize_; }
    // The row's date as the list shows it.
    static std::string dateText(const Record& record);
    // The row's size and contact count, "[size]  count".
    static std::string sizeText(const Record& record);

private:
    void failed();
    void failedAfterPause(const std::string& message);
    // Takes the reply by value, so the work has its own copy and does not depend on the reference
    // handed to restoreFinished.
    void restoreThread(AddressBookResponse reply);
    void showToast(const std::string& text);
    void setTitleAgain();

    std::shared_ptr<Hud> hud_;
    std::int32_t totalsize_ = 0;
    std::vector<Record> listData_;
    // Being optional, it can tell "no row" from the first row, which a plain index path of zeros
    // could not.
    std::optional<ui::IndexPath> deleteIndexPath_;
    std::string record_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::AlertView> alertRestore_;
    std::shared_ptr<CustomAlertView> customAlertView_;
    std::shared_ptr<ui::AlertView> resultAlert_;
    HTTP http_;
};

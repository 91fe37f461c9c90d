#pragma once
// The backup home: four actions (back up, restore, history, account) on a header panel, and under
// them three lines on the last backup and what the device holds now. Every appearance reads the
// settings, the address book, the calendar count and the login state again.
#include <cstdint>
#include <memory>
#include <string>

namespace dev {
class AddressBook;
}

#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class CustomAlertView;
class DSNormalCell;
class Hud;

class ContactsViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr int kActionTableTag = 2000;
    static constexpr double kInfoRowHeight = 35, kActionRowHeight = 58;

    // Contacts and kilobytes of the older direct upload.
    struct BackupInfo {
        std::int32_t backupCount = 0;
        std::int32_t netBytes = 0;
    };

    ContactsViewController();
    ~ContactsViewController() override;
    std::string className() const override { return "ContactsViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Reloads both tables (the calendar count is done, or the app came back).
    void applicationBecomeActive();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    ui::TableView& tvBackupInfo() const { return *tvBackupInfo_; }
    // The action table, found by its tag.
    ui::TableView* actionTable();

    // The older layout's pieces; this layout creates none of them.
    std::shared_ptr<ui::Label> loginLabel, uploadStateLabel, contactInfoLabel, calendarInfoLabel, contactsNumberLabel,
        uploadNumberLabel, notBakupLabel;
    std::shared_ptr<ui::Button> btnRecommend;
    std::shared_ptr<ui::ImageView> imgVBottom;
    std::int32_t totalsize = 0;
    BackupInfo backupInfo;
    std::shared_ptr<Hud> hud;
    std::shared_ptr<CustomAlertView> customAlertView;

private:
    std::shared_ptr<ui::TableViewCell> infoCell(ui::TableView& table, int row);
    std::shared_ptr<ui::TableViewCell> actionCell(ui::TableView& table, int row);

    // While the home is shown, a change of the device's contacts redraws the counts at once.
    void watchContacts(bool on);

    std::shared_ptr<ui::TableView> tvBackupInfo_;
    std::shared_ptr<dev::AddressBook> book_;
    int bookToken_ = -1;
};

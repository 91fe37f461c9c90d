/*
 * Builds the panel the backup screens share and carries out the single steps of their jobs. In a
 * restore, restoreItem gets a manager from managerForType, lets it write the data and adds the
 * outcome to the caller's text. A type without a manager comes back as null there and as false
 * from restoreItem, so a job can go on with its next item.
 */
#include "ContactsBackup/DSScreenSupport.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSNetworkResult.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "ContactsBackup/GlobalDictionary.h"
#include "ContactsBackup/MutableString+DSBackup.h"
#include "ContactsBackup/ViewController+DSAuthorizedStatus.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"

namespace dslook {
ui::Color viewBackground() { return ui::Color::rgb255(217, 224, 227); }

std::shared_ptr<ui::ImageView> panelBackground(double height) {
    auto bg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, height));
    bg->setImage(kit::stretchable(ui::Image::imageNamed("anquanbeifen_bg.png"), 0, 20));
    return bg;
}

std::shared_ptr<ui::TableView> panelTable(const ui::Rect& frame, double rowHeight) {
    auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::clear());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setScrollEnabled(false);
    table->rowHeight = rowHeight;
    return table;
}

bool calendarCountRunning() { return GlobalDictionary::objectForKey("KeyFetchSchedulesStatus").truth(); }

// The table sits 10 points inside the image on each side: two rows of 50 give a table 100 high at
// y 10 over an image 120 high. The image is added first so that it lies behind the table.
Panel addPanel(ui::View& view, int rows, double rowHeight, ui::TableViewDataSource* source, ui::TableViewDelegate* delegate) {
    view.setBackgroundColor(viewBackground());
    const double height = rowHeight * rows;
    Panel panel{panelTable(ui::Rect(10, 10, 300, height), rowHeight), panelBackground(height + 20)};
    panel.table->setDataSource(source);
    panel.table->setDelegate(delegate);
    view.addSubview(panel.background);
    view.addSubview(panel.table);
    return panel;
}
}  // namespace dslook

namespace dsjob {
std::shared_ptr<DSDataManager> managerForType(int type, DSDataManagerDelegate* delegate, const char* desKey) {
    const fnd::Value& row = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(type);
    auto manager = DSDataManager::managerWithClassName(row["DataManagerClass"].asString(""));
    if (!manager) return nullptr;
    manager->setDelegate(delegate);
    manager->setTypeID(type);
    // desKey chooses which of the row's texts becomes des(), the one showRestoreProgress puts
    // before the counts.
    manager->setDes(fnd::localizedString(row[desKey].asString("")));
    return manager;
}

bool restoreItem(const fnd::Value& item, DSDataManagerDelegate* delegate, std::string& text, const char* failureFormat) {
    const int type = int(item[backupitem::kType].asInt(0));
    // Stays empty when the item holds no data or its type has no manager, so those cases share the
    // failure line with a manager that reports a code other than 0.
    std::optional<DSDataManagerResult> done;
    const fnd::Value& data = item[backupitem::kData];
    if (auto manager = data.isData() ? managerForType(type, delegate, "RestoringDescription") : nullptr)
        done = manager->restoreData(data.asData());
    if (done && done->code == 0) {
        if (!done->description.empty()) appendNewLineString(text, done->description);
        return true;
    }
    // A type the app does not know is named by its number rather than by nothing.
    const fnd::Value& row = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(type);
    const std::string title = row["Title"].isString() ? fnd::localizedString(row["Title"].asString("")) : std::to_string(type);
    appendNewLineFormat(text, fnd::localizedString(failureFormat), {title});
    return false;
}

std::uint64_t trafficKilobytes(std::int64_t bytes) {
    // Also keeps a negative count from turning into a huge unsigned number. Above zero, 500 bytes
    // give 1, 2047 give 1 and 2048 give 2.
    if (bytes <= 0) return 0;
    return bytes < 1024 ? 1 : std::uint64_t(bytes) / 1024;
}

void appendTrafficLine(std::string& text, std::int64_t bytes) {
    appendNewLineFormat(text, fnd::localizedString("消耗流量：%lluK"), {static_cast<unsigned long long>(trafficKilobytes(bytes))});
}

bool typeAuthorized(const ui::ViewController& vc, int type) {
    // Only a denied bit blocks a type; with neither bit set both types pass.
    const int bits = getAuthorizedStatus(vc);
    if (type == kContacts) return !(bits & dsauth::kAddressBookDenied);
    if (type == kCalendar) return !(bits & dsauth::kCalendarsDenied);
    return true;
}

void countIfJoined(int event) {
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(event);
}

// The caller does not wait, so the block must own what it uses; references to the caller's locals
// could be dead by the time it runs.
void onMain(std::function<void()> block) { fnd::DispatchQueue::main()->async(std::move(block)); }
}  // namespace dsjob

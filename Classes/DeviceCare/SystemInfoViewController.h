#pragma once
// The system information screen: a read-only table of the phone's model, system and name, its
// storage, network addresses, processor and memory (each of the last three opening with a bar),
// and the hardware facts of its model from the bundle's DeviceInformation.plist. Storage,
// processor and memory are worked out again every 2 s while the screen shows.
#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/Value.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace fnd {
class Timer;
}

class SystemInfoViewController : public ui::ViewController, ui::TableViewDataSource, ui::TableViewDelegate {
public:
    static constexpr int kStorageSection = 2, kCpuSection = 4, kMemorySection = 5, kHardwareSection = 6;
    static constexpr double kRefreshInterval = 2.0;

    SystemInfoViewController();
    ~SystemInfoViewController() override;
    std::string className() const override { return "SystemInfoViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Recomputes storage, processor and memory and reloads the table.
    void updateUI();

    // The number part of a readable size ("%2.1f" above 1 GiB, else whole) and its unit ("" up
    // to 1024 bytes, "K", "M" or "G" for one to three 10-bit steps, "" beyond).
    static std::string getSize(std::uint64_t bytes);
    static std::string getUint(std::uint64_t bytes);

    // Sections (0 an empty placeholder), each an array of one-entry rows: {title: value}, or
    // {"Value": share} for a bar.
    const fnd::Array& listData() const { return listData_; }
    // The value of the row titled `titleKey` (by its key); none when there is no such row.
    std::optional<fnd::Value> rowValue(std::string_view titleKey) const;
    ui::TableView& tableView() const { return *tableView_; }
    bool isRefreshing() const;

    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

private:
    void buildModel();
    void setRow(int section, int row, const fnd::Value& value);

    fnd::Array listData_;
    std::vector<std::vector<std::string>> titleKeys_;  // per section and row; "Value" for a bar
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<fnd::Timer> timer_;
};

#pragma once
// The disk scan screen: the disk dial, what the free space could still hold (photos, songs,
// books, games, apps), the proportion bar of photos, music, video and apps, and the way to the
// disk-clean help. The bar shows the media size file's final sums when there are some and
// otherwise measures on a thread of its own; the bar's Refresh button measures everything again
// (taps within half a second make one refresh). Once per build it tells the user when the photo
// library (or, on older systems, location) is closed to the app.
#include <cstdint>
#include <memory>
#include <string>

#include "DeviceCare/DiskScan.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class DiskView;
class SpaceProportionView;

class DiskScanViewController : public ui::ViewController, ui::TableViewDataSource, ui::TableViewDelegate {
public:
    static constexpr int kRows = 5;

    DiskScanViewController();
    ~DiskScanViewController() override;
    std::string className() const override { return "DiskScanViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    void btnRefreshTapped();
    void refreshDiskStorage();
    // Whether the tip may show in this build; closes the gate for the build either way.
    bool checkHadShowedAlert();
    void cleanDisk();

    // The count of a row (0 photos to 4 apps) for a free space, and its text ("%llu张" ...).
    static std::uint64_t estimateCount(int row, std::uint64_t freeBytes);
    static std::string estimateText(int row, std::uint64_t freeBytes);

    DiskView& diskView() const { return *vDisk_; }
    SpaceProportionView& spaceView() const { return *spaceView_; }
    ui::TableView& tableView() const { return *tableView_; }
    ui::AlertView* permissionTip() const { return tip_.get(); }
    int refreshCount() const { return refreshes_; }

    int numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

private:
    ui::Rect spaceFrame() const;
    void startMeasuring();

    std::shared_ptr<DiskView> vDisk_;
    std::shared_ptr<SpaceProportionView> spaceView_;
    std::shared_ptr<ui::TableView> tableView_;
    DiskScan::Cancel diskThread_;
    std::shared_ptr<ui::AlertView> tip_;
    int refreshes_ = 0;
};

/*
 * Shows the disk's free space, a table of how many photos, songs and the like would still fit, and
 * a bar of how the space is divided. The table's counts come from the free space held by the disk
 * view, so that view must exist before the table asks for cells and be refreshed before the table
 * reloads. The bar is filled from the saved scan when it can be; otherwise a detached thread
 * measures, controlled by a shared cancel flag. Refresh drops the old bar and its thread and
 * starts again with new ones. A privacy tip is considered once for each build.
 */
#include "DeviceCare/DiskScanViewController.h"

#include <algorithm>

#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "Device/AssetsLibrary.h"
#include "Device/LocationManager.h"
#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/DiskScanHelpViewController.h"
#include "DeviceCare/DiskView.h"
#include "DeviceCare/SpaceProportionView.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"

namespace {

// One table row: the bytes a single item is taken to need, the count's format, and the icon and
// text key shown with it. The format must keep %llu, which matches the type passed in.
struct DiskEstimate {
    std::uint64_t bytesEach;
    const char* format;
    const char* icon;
    const char* labelKey;
};
// The order here is the order of the rows. With fewer entries than kRows this would still compile,
// but the remaining rows would have bytesEach 0 and divide by zero.
constexpr DiskEstimate kDiskEstimates[DiskScanViewController::kRows] = {
    {2097152, "%llu张", "icon_photo.png", "预计可拍摄照片"},
    {4194304, "%llu首", "icon_music.png", "预计可存储音乐"},
    {4194304, "%llu本", "icon_ebook.png", "预计可存储图书"},
    {54525952, "%llu款", "icon_game.png", "预计可安装游戏"},
    {14680064, "%llu款", "icon_app.png", "预计可安装应用"},
};

const ui::Color kDiskScreenBackground = ui::Color::rgb255(250, 254, 255);
// The rows' grey, dark enough to read at 4.5:1 on the screen's background.
const ui::Color kDiskRowText = ui::Color::rgb255(96, 104, 110);
// Set when a cell is built and used to find its subviews again on reuse. The casts there rely on
// the icon tag being on an image view and the other two on labels.
enum DiskCellTag { kDiskIconTag = 1, kDiskLabelTag, kDiskCountTag };

// Selects between the two layouts throughout: rows of 57 or 40 points, a table of 288 or 200, and
// the bar at 424 or 338.
bool fourInch() { return SysUtils::screenSize() == 1; }

}  // namespace

DiskScanViewController::DiskScanViewController() = default;

DiskScanViewController::~DiskScanViewController() {
    // A refresh still waiting out its delay holds a bare pointer to this controller, so it has to
    // be cancelled before the members go.
    fnd::RunLoop::main().cancelPerforms(this);
    // The measuring thread holds the flag and the bar but not this controller, so it can finish by
    // itself after being told to stop.
    if (diskThread_) *diskThread_ = true;
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    if (tip_) tip_->dismissUnheard();
}

std::uint64_t DiskScanViewController::estimateCount(int row, std::uint64_t freeBytes) {
    // Whole items only: with 1 GiB free, row 0 gives 1073741824 / 2097152 = 512, and row 3 gives
    // 19 from 19.69.
    return row < 0 || row >= kRows ? 0 : freeBytes / kDiskEstimates[row].bytesEach;
}

std::string DiskScanViewController::estimateText(int row, std::uint64_t freeBytes) {
    if (row < 0 || row >= kRows) return {};
    return fnd::format(kDiskEstimates[row].format, {static_cast<unsigned long long>(estimateCount(row, freeBytes))});
}

void DiskScanViewController::loadView() {
    devicecare::setScreenView(*this, kDiskScreenBackground);
}

ui::Rect DiskScanViewController::spaceFrame() const {
    // Both tops lie a little above the table's lower edge (338 against 145 + 200 = 345), so the
    // bar is added after the table in order to lie over it.
    return fourInch() ? ui::Rect(0, 424, 320, 80) : ui::Rect(0, 338, 320, 80);
}

void DiskScanViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const bool tall = fourInch();
    // Created before the table, whose cells read the free space from it.
    vDisk_ = std::make_shared<DiskView>(ui::Rect(0, 0, 320, 147));
    view()->addSubview(vDisk_);
    auto clean = devicecare::careButton(ui::Rect(148, 93, 152, 40), "磁盘清理方法", devicecare::ButtonLook::Green);
    // Replaces the bold font that careButton has just set.
    clean->titleLabel().setFont(ui::Font::systemFontOfSize(16));
    clean->addTarget(this, [this] { cleanDisk(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(clean);

    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 145, 320, tall ? 288 : 200));
    tableView_->setBackgroundColor(kDiskScreenBackground);
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView_->allowsSelection = false;
    tableView_->setScrollEnabled(false);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 140, 320, 5));
    line->setImage(ui::Image::imageNamed("tableview_top_line.png"));
    view()->addSubview(line);

    spaceView_ = std::make_shared<SpaceProportionView>(spaceFrame());
    view()->addSubview(spaceView_);
    // A finished scan on file saves measuring altogether; a refresh always measures.
    if (!spaceView_->showStorageFromCache()) startMeasuring();

    // Only the tip follows, so anything that must happen on each load belongs above this line.
    if (!checkHadShowedAlert()) return;
    std::string message;
    // From iOS 6 the photo library has a permission of its own; before that, reading it depended
    // on location access, so that is the permission checked.
    if (ui::Device::currentDevice().majorVersion() >= 6) {
        if (dev::AssetsLibrary::authorizationStatus() == dev::AuthorizationStatus::Denied)
            message = deviceCareText("Tips of photo privacy about disk");
    } else if (dev::LocationManager::authorizationStatus() == dev::LocationAuthorizationStatus::Denied) {
        message = deviceCareText(
            "If you enable Velto Trelvane's geographical location service, can help the statistics, your disk usage. you "
            "can go setting -> location -> open location service");
    }
    if (message.empty()) return;
    tip_ = std::make_shared<ui::AlertView>(deviceCareText("Tips"), message, nullptr, deviceCareText("I have known"));
    tip_->show();
}

void DiskScanViewController::startMeasuring() {
    if (diskThread_) *diskThread_ = true;
    // Each run gets its own flag. Clearing the old one instead would let a thread that had not yet
    // noticed the cancel carry on beside the new one.
    diskThread_ = std::make_shared<std::atomic<bool>>(false);
    // The thread takes hold of the bar only once it runs; if the bar has gone by then, there is
    // nothing to measure for.
    std::weak_ptr<SpaceProportionView> weak = spaceView_;
    auto cancel = diskThread_;
    fnd::Thread::detachNewThread([weak, cancel] {
        auto bar = weak.lock();
        if (!bar) return;
        bar->refreshStorage(cancel);
        // A view is let go on the main thread, should this be the last hold on it.
        fnd::RunLoop::main().post([bar = std::move(bar)] {});
    });
}

void DiskScanViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    nav->setTitle(deviceCareText("DiskScan"));
    nav->setRightButtonTitle(deviceCareText("Refresh"), this, [this] { btnRefreshTapped(); });
}

void DiskScanViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // The view's bar is no longer needed, so a measurement for it is stopped.
    if (diskThread_) *diskThread_ = true;
}

// Returns true on the first call for a build and records that build, so later calls return false.
// The record is made before any permission is looked at: the first visit uses up the tip even when
// none is shown.
bool DiskScanViewController::checkHadShowedAlert() {
    const fnd::Value build(fnd::Bundle::main().bundleVersion());
    if (Configuration::objectForKey("kShowAlertWithClosedLocationInDiskView") == build) return false;
    Configuration::setObject(build, "kShowAlertWithClosedLocationInDiskView");
    return true;
}

void DiskScanViewController::btnRefreshTapped() {
    // Repeated taps collapse into one refresh, half a second after the last: taps at 0 and 0.3 s
    // give a single refresh at 0.8 s.
    fnd::RunLoop::main().cancelPerforms(this, "refreshDiskStorage");
    fnd::RunLoop::main().performAfter(this, "refreshDiskStorage", 0.5, [this] { refreshDiskStorage(); });
}

void DiskScanViewController::refreshDiskStorage() {
    ++refreshes_;
    if (diskThread_) *diskThread_ = true;
    diskThread_.reset();
    // Has to come before the reload, because the cells compute their counts from the disk view's
    // free space.
    vDisk_->refreshStorage();
    tableView_->reloadData();
    // The cancelled thread may still be working on the old bar. With a new bar in its place, late
    // results of that thread cannot mix with those of the new run.
    spaceView_->removeFromSuperview();
    spaceView_ = std::make_shared<SpaceProportionView>(spaceFrame());
    view()->addSubview(spaceView_);
    startMeasuring();
}

void DiskScanViewController::cleanDisk() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<DiskScanHelpViewController>(), true);
}

std::optional<double> DiskScanViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    // Five rows come to 285 or 200 points, which fits the table's 288 or 200 and lets scrolling
    // stay off.
    return fourInch() ? 57 : 40;
}

std::shared_ptr<ui::TableViewCell> DiskScanViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    const bool tall = fourInch();
    auto cell = table.dequeueReusableCellWithIdentifier("UserIdentifier");
    // Subviews are added only to a new cell; a reused one already has them and just gets new
    // contents below. Adding them outside this block would stack another set on each reuse.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "UserIdentifier");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setBackgroundColor(ui::Color::clear());
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(20, tall ? 17 : 9, 22, 22));
        icon->setTag(kDiskIconTag);
        cell->contentView().addSubview(icon);
        auto text = [&](const ui::Rect& frame, int tag, ui::TextAlignment alignment) {
            auto l = devicecare::plainLabel(frame, 15, kDiskRowText);
            l->setShadowColor(ui::Color::whiteColor());
            l->setShadowOffset({0, 1});
            l->setTextAlignment(alignment);
            l->setTag(tag);
            cell->contentView().addSubview(l);
        };
        text(ui::Rect(55, 0, 200, tall ? 53 : 36), kDiskLabelTag, ui::TextAlignment::Left);
        // This frame overlaps the text's, 104 to 304 against 55 to 255. Opposite alignments and
        // clear backgrounds let both be read as long as the texts are short.
        text(ui::Rect(104, 0, 200, tall ? 57 : 40), kDiskCountTag, ui::TextAlignment::Right);
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, tall ? 55 : 38, 320, 2));
        line->setImage(ui::Image::imageNamed("BatteryListLine.png"));
        cell->contentView().addSubview(line);
    }
    // The clamp keeps the lookup inside the table, while estimateText gets the row as it came: a
    // row past the end would show the last entry's icon and label with an empty count.
    const DiskEstimate& e = kDiskEstimates[std::size_t(std::clamp(ip.row, 0, kRows - 1))];
    static_cast<ui::ImageView*>(cell->viewWithTag(kDiskIconTag))->setImage(ui::Image::imageNamed(e.icon));
    static_cast<ui::Label*>(cell->viewWithTag(kDiskLabelTag))->setText(deviceCareText(e.labelKey));
    static_cast<ui::Label*>(cell->viewWithTag(kDiskCountTag))->setText(estimateText(ip.row, vDisk_->freeDisk()));
    return cell;
}

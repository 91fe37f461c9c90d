/*
 * Builds a dial from images stacked on one centre, with storage captions beside it, and drives it
 * with two repeating timers. One timer turns the ring through update() until destruction. The
 * other is made afresh by refreshStorage(), which reads the space, writes the captions and lets
 * handleMaxShowTimer() raise percent_ to the used share before a delayed enlargeView(). The count
 * and the ring share no state, so a refresh leaves the ring's angle alone.
 */
#include "DeviceCare/DiskView.h"

#include <cmath>

#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/SysUtils.h"
#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DiskCenterView.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
// Grey that reads at 4.5:1 on the screen's near-white background.
const ui::Color kDialText = ui::Color::rgb255(96, 104, 110);
// The 111-point layers therefore start at (20, 15); the 120-point ring has the same centre and
// overhangs them by 4.5 points on each side.
const ui::Point kDialCentre(20 + 55.5, 15 + 55.5);
// In radians for each 0.05 s tick: 480 ticks make the full 2π.
constexpr double kRingStep = M_PI / 240;
}  // namespace

// Subviews are added from back to front, so the order of the calls is the stacking order.
// refreshStorage() comes last because it writes to labels made above it.
DiskView::DiskView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    auto stacked = [&](const char* image, double side) {
        auto v = std::make_shared<ui::ImageView>(ui::Rect(0, 0, side, side));
        v->setImage(ui::Image::imageNamed(image));
        v->setCenter(kDialCentre);
        addSubview(v);
        return v;
    };
    stacked("disk_scan_bottom.png", 111);
    stacked("disk_scan_center.png", 111);
    imgVCenter_ = std::make_shared<DiskCenterView>(ui::Rect(0, 0, 111, 111));
    imgVCenter_->setCenter(kDialCentre);
    addSubview(imgVCenter_);
    stacked("disk_scan_light.png", 111);
    imgVCircle_ = stacked("disk_scan_circle.png", 120);

    lblTotalDiskSize_ = devicecare::plainLabel(ui::Rect(150, 15, 150, 18), 15, kDialText);
    lblTotalDiskSize_->setText("磁盘总量：");
    addSubview(lblTotalDiskSize_);
    auto icon = [&](const char* image, double x, double y) {
        auto v = std::make_shared<ui::ImageView>(ui::Image::imageNamed(image));
        v->setFrame(ui::Rect(x, y, v->frame().width(), v->frame().height()));
        addSubview(v);
    };
    icon("icon_disk_used_size.png", 153, 43);
    lblRemainDiskSize_ = devicecare::plainLabel(ui::Rect(170, 40, 150, 18), 15, kDialText);
    lblRemainDiskSize_->setText("剩余空间：");
    addSubview(lblRemainDiskSize_);
    icon("icon_disk_remain_size.png", 153, 68);
    lblUsedDiskSize_ = devicecare::plainLabel(ui::Rect(170, 65, 150, 18), 15, kDialText);
    lblUsedDiskSize_->setText("已用空间：");
    addSubview(lblUsedDiskSize_);
    lblPercentDisk_ = devicecare::plainLabel(ui::Rect(34, 50, 80, 30), 32, ui::Color::whiteColor(), true);
    lblPercentDisk_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(lblPercentDisk_);
    lblRemain_ = devicecare::plainLabel(ui::Rect(44, 80, 60, 16), 12, ui::Color::whiteColor(), true);
    lblRemain_->setTextAlignment(ui::TextAlignment::Center);
    lblRemain_->setText("剩余空间");
    addSubview(lblRemain_);

    timerRing_ = fnd::Timer::scheduledTimer(0.05, true, [this](fnd::Timer&) { update(); });
    refreshStorage();
}

// Both timers and the delayed bounce hold a bare this, so they must be stopped before the members
// go.
DiskView::~DiskView() {
    if (timerRing_) timerRing_->invalidate();
    if (timerDraw_) timerDraw_->invalidate();
    fnd::RunLoop::main().cancelPerforms(this);
}

// The subtraction is done in doubles, so a free size above the total gives a negative share
// instead of wrapping. With 16 free of 64 the result is 75.
int DiskView::usedPercent(std::uint64_t freeBytes, std::uint64_t totalBytes) {
    if (totalBytes == 0) return 0;
    // As "%.0f" writes it: to the nearest, ties to even.
    return int(std::nearbyint((double(totalBytes) - double(freeBytes)) * 100 / double(totalBytes)));
}

bool DiskView::isCounting() const { return timerDraw_ && timerDraw_->isValid(); }

// Also restarts a count in progress: the old timer is invalidated first, or two timers would raise
// percent_ together. The reminder check divides in whole numbers, so 10.9 % free counts as 10 and
// keeps the reminder.
void DiskView::refreshStorage() {
    percent_ = 0;
    if (timerDraw_) timerDraw_->invalidate();
    timerDraw_ = fnd::Timer::scheduledTimer(0.02, true, [this](fnd::Timer&) { handleMaxShowTimer(); });
    SysUtils::getfreeSpace(&freeDisk_, &totalDisk_);
    auto sized = [](const char* caption, std::uint64_t bytes) {
        return std::string(caption) + SysUtils::getSize(bytes) + SysUtils::getUint(bytes);
    };
    const std::uint64_t used = totalDisk_ > freeDisk_ ? totalDisk_ - freeDisk_ : 0;
    lblTotalDiskSize_->setText(sized("磁盘总量：", totalDisk_));
    lblRemainDiskSize_->setText(sized("剩余空间：", freeDisk_));
    lblUsedDiskSize_->setText(sized("已用空间：", used));
    // No total leaves no share: 0, never "nan%".
    const double freeShare = totalDisk_ == 0 ? 0.0 : double(freeDisk_) * 100 / double(totalDisk_);
    // Stands until the first counting tick replaces it. The count ends on the same figure: 12.5 %
    // free is written as 12, and 87.5 % used rounds to 88, leaving 12.
    lblPercentDisk_->setText(fnd::format("%.0f%%", {freeShare}));
    // The reminder of low space is withdrawn once there is room again.
    if (totalDisk_ != 0 && freeDisk_ * 100 / totalDisk_ > 10 &&
        LocalNotificationSchedule::isHaveLocalNotificationType("DiskScanRemainLess"))
        LocalNotificationSchedule::presentDiskScanLocalNotification(false);
}

// At 75 % used, 75 ticks of 0.02 s do the counting and the next one stops the timer and schedules
// the bounce.
void DiskView::handleMaxShowTimer() {
    if (percent_ < usedPercent(freeDisk_, totalDisk_)) {
        ++percent_;
        showCount();
        return;
    }
    if (timerDraw_) timerDraw_->invalidate();
    fnd::RunLoop::main().performAfter(this, "enlargeView", 0.1, [this] { enlargeView(); });
}

// percent_ is the used share: at 30 the disc is given 30 and the label reads 70%.
void DiskView::showCount() {
    lblPercentDisk_->setText(fnd::format("%d%%", {100 - percent_}));
    imgVCenter_->setPercent(percent_);
}

void DiskView::update() {
    // The whole angle is kept and set anew each tick, so the transform does not depend on the one
    // before.
    arch_ -= kRingStep;
    imgVCircle_->setTransform(ui::Transform::rotation(arch_));
}

void DiskView::enlargeView() {
    devicecare::bounceIn(*lblPercentDisk_);
    devicecare::bounceIn(*lblRemain_);
}

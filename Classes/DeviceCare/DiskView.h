#pragma once
// The disk dial: total, free and used storage beside a turning ring, and a disc that counts the
// used share up while its label counts the free share down, then bounces. The ring turns for the
// dial's whole life, one turn in 24 s; each refresh reads the space again and restarts the count.
// It withdraws the pending low-space reminder once more than 10 % is free.
#include <cstdint>
#include <memory>

#include "UI/View.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui
class DiskCenterView;

class DiskView : public ui::View {
public:
    explicit DiskView(const ui::Rect& frame);
    ~DiskView() override;
    std::string className() const override { return "DiskView"; }

    void refreshStorage();
    // One tick of the count and of the ring.
    void handleMaxShowTimer();
    void update();
    void enlargeView();

    std::uint64_t totalDisk() const { return totalDisk_; }
    std::uint64_t freeDisk() const { return freeDisk_; }
    int percent() const { return percent_; }
    double arch() const { return arch_; }
    bool isCounting() const;
    // The used share as the nearest whole percent; 0 when the total is 0.
    static int usedPercent(std::uint64_t freeBytes, std::uint64_t totalBytes);

    ui::Label& totalLabel() const { return *lblTotalDiskSize_; }
    ui::Label& remainLabel() const { return *lblRemainDiskSize_; }
    ui::Label& usedLabel() const { return *lblUsedDiskSize_; }
    ui::Label& percentLabel() const { return *lblPercentDisk_; }
    DiskCenterView& disc() const { return *imgVCenter_; }

private:
    // What drawing the dial shows: the free share counted down and the disc.
    void showCount();

    std::shared_ptr<ui::Label> lblTotalDiskSize_, lblRemainDiskSize_, lblUsedDiskSize_, lblPercentDisk_, lblRemain_;
    std::uint64_t totalDisk_ = 0, freeDisk_ = 0;
    int percent_ = 0;
    std::shared_ptr<fnd::Timer> timerDraw_, timerRing_;
    std::shared_ptr<ui::ImageView> imgVCircle_;
    double arch_ = 0;
    std::shared_ptr<DiskCenterView> imgVCenter_;
};

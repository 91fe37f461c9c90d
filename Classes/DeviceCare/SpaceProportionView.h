#pragma once
// The proportion bar at the foot of the disk scan screen: how much of the used space photos,
// music, video and apps take, as four overlapping bars between x 68 and 308 with a legend and a
// percentage under each. It shows the media size file's final sums at once, or measures afresh on
// a thread of its own, updating on the main thread as the photo library is enumerated; the final
// pass writes the file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "DeviceCare/DiskScan.h"
#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class SpaceProportionView : public ui::View {
public:
    enum Column { kPhoto, kMusic, kVideo, kApps, kColumns };
    static constexpr int kValueTagBase = 1000, kBarTagBase = 2000;
    static constexpr double kBarsLeft = 68, kBarsRight = 308, kBarY = 18, kBarHeight = 12;

    // Reads free and total space once.
    explicit SpaceProportionView(const ui::Rect& frame);
    std::string className() const override { return "SpaceProportionView"; }

    // The file's final sums, shown (and the file rewritten by the final pass); false, changing
    // nothing, when the file holds none.
    bool showStorageFromCache();
    // A fresh measurement: on a secondary thread; stops early once `cancel` is set.
    void refreshStorage(DiskScan::Cancel cancel = nullptr);
    // Labels and bars from the current sums; the final pass also works out the apps and writes
    // the file. Main thread.
    void getPhotoSize(bool finalPass);
    void startGettingDataFromPhotoAlbum(DiskScan::Cancel cancel = nullptr);

    // "%.2f%%" of size x 100 / used; "0.00%" when nothing is used.
    static std::string percentText(std::uint64_t size, std::uint64_t used);

    std::uint64_t totalDisk() const { return totalDisk_; }
    std::uint64_t freeDisk() const { return freeDisk_; }
    std::uint64_t usedDisk() const;
    const DiskScan::Sums& sums() const { return *sums_; }
    std::uint64_t appSize() const { return appSize_; }
    int interimPassCount() const { return interimPasses_; }
    ui::Label& valueLabel(int column) const { return *values_[std::size_t(column)]; }
    ui::ImageView& bar(int column) const { return *bars_[std::size_t(column)]; }

private:
    void showMusic();

    std::uint64_t totalDisk_ = 0, freeDisk_ = 0, appSize_ = 0;
    std::shared_ptr<DiskScan::Sums> sums_ = std::make_shared<DiskScan::Sums>();
    std::array<std::shared_ptr<ui::Label>, kColumns> values_;
    std::array<std::shared_ptr<ui::ImageView>, kColumns> bars_;
    int interimPasses_ = 0;
};

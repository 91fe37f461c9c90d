/*
 * Builds the labels and bars once, then fills them from one shared set of sums, which comes either
 * from saved figures or from a new enumeration of the media. Both routes end in getPhotoSize,
 * whose final pass takes the apps as the remainder and saves the media sums. The enumeration's
 * callbacks do not touch the views directly: they post to the main run loop with a weak reference,
 * so a view destroyed meanwhile is skipped. Music must be in the sums and on its label before
 * getPhotoSize runs, because that method moves the music bar but leaves its text alone.
 */
#include "DeviceCare/SpaceProportionView.h"

#include <algorithm>

#include "AppShell/SysUtils.h"
#include "DeviceCare/DeviceCareKit.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

struct ProportionColumn {
    const char* name;
    const char* legend;
    const char* bar;
};
// The entries must stay in the order of the Column enum, since one index picks the texts, the
// images, the tags and the stored pointers.
constexpr ProportionColumn kProportionColumns[SpaceProportionView::kColumns] = {
    {"照片", "icon_disk_photo.png", "disk_scan_photo.png"},
    {"音乐", "icon_disk_music.png", "disk_scan_music.png"},
    {"视频", "icon_disk_book.png", "disk_scan_book.png"},
    {"应用", "icon_disk_app.png", "disk_scan_app.png"},
};

}  // namespace

SpaceProportionView::SpaceProportionView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    SysUtils::getfreeSpace(&freeDisk_, &totalDisk_);

    auto background = std::make_shared<ui::ImageView>(bounds());
    background->setImage(ui::Image::imageNamed("disk_scan_bottom_bg.png")->stretchableImage(10, 0));
    addSubview(background);
    auto caption = devicecare::plainLabel(ui::Rect(15, 10, 40, 60), 14, ui::Color::whiteColor());
    caption->setText("已用\n空间");
    caption->setNumberOfLines(2);
    addSubview(caption);
    auto line = std::make_shared<ui::ImageView>(ui::Image::imageNamed("disk_used_seperateline.png"));
    line->setFrame(ui::Rect(caption->frame().maxX(), 15, line->frame().width(), line->frame().height()));
    addSubview(line);

    for (int i = 0; i < kColumns; ++i) {
        const ProportionColumn& c = kProportionColumns[i];
        // Until something is measured, each bar runs to the right end beneath the next one: column
        // 2 starts at 68 + 120 = 188 and is 240 - 120 = 120 wide.
        auto bar = std::make_shared<ui::ImageView>(ui::Rect(kBarsLeft + 60 * i, kBarY, 240 - 60 * i, kBarHeight));
        bar->setImage(ui::Image::imageNamed(c.bar)->stretchableImage(2, 2));
        bar->setTag(kBarTagBase + i);
        addSubview(bar);
        bars_[std::size_t(i)] = bar;
        auto legend = std::make_shared<ui::ImageView>(ui::Rect(70 + 60 * i, 42, 5, 25));
        legend->setImage(ui::Image::imageNamed(c.legend));
        addSubview(legend);
        auto name = devicecare::plainLabel(ui::Rect(78 + 60 * i, 40, 50, 16), 14, ui::Color::whiteColor());
        name->setText(c.name);
        addSubview(name);
        auto value = devicecare::plainLabel(ui::Rect(70 + 60 * i, 55, 50, 15), 10, ui::Color::white(0.8));
        value->setTextAlignment(ui::TextAlignment::Center);
        value->setText("-");
        value->setTag(kValueTagBase + i);
        addSubview(value);
        values_[std::size_t(i)] = value;
    }
}

// The sizes are unsigned, so a free figure above the total would wrap to a huge number; it counts
// as nothing used instead.
std::uint64_t SpaceProportionView::usedDisk() const { return totalDisk_ > freeDisk_ ? totalDisk_ - freeDisk_ : 0; }

std::string SpaceProportionView::percentText(std::uint64_t size, std::uint64_t used) {
    // Nothing used leaves no share to show.
    const double share = used == 0 ? 0.0 : double(size) * 100 / double(used);
    return fnd::format("%.2f%%", {share});
}

void SpaceProportionView::showMusic() { values_[kMusic]->setText(percentText(sums_->music, usedDisk())); }

bool SpaceProportionView::showStorageFromCache() {
    const auto cached = DiskScan::finalSizes();
    if (!cached) return false;
    *sums_ = *cached;
    // getPhotoSize does not write the music label, so it is filled here first.
    showMusic();
    getPhotoSize(true);
    return true;
}

void SpaceProportionView::refreshStorage(DiskScan::Cancel cancel) {
    // The estimate is made on the calling thread; the sums and labels are changed only in the
    // posted block.
    const std::uint64_t music = DiskScan::musicEstimate();
    std::weak_ptr<ui::View> weak = weak_from_this();
    fnd::RunLoop::main().post([weak, music, cancel] {
        auto self = std::static_pointer_cast<SpaceProportionView>(weak.lock());
        // Tested when the block runs, as the view may have gone or the flag been set since the
        // post. A null `cancel` means the measurement cannot be stopped.
        if (!self || (cancel && *cancel)) return;
        *self->sums_ = DiskScan::Sums{music, 0, 0};
        // Photo and video restart from zero, but their labels and the bars keep the earlier
        // figures until the first pass arrives.
        self->appSize_ = 0;
        self->showMusic();
        self->startGettingDataFromPhotoAlbum(cancel);
    });
}

void SpaceProportionView::startGettingDataFromPhotoAlbum(DiskScan::Cancel cancel) {
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto pass = [weak](bool finalPass) {
        fnd::RunLoop::main().post([weak, finalPass] {
            if (auto self = std::static_pointer_cast<SpaceProportionView>(weak.lock())) self->getPhotoSize(finalPass);
        });
    };
    DiskScan::enumerateMedia(
        sums_,
        [pass](std::size_t index) {
            // Reports at index 1, 101, 201 and so on, so a large library does not flood the main
            // run loop with a redraw per item.
            if (index % 100 == 1) pass(false);
        },
        [pass] { pass(true); }, std::move(cancel));
}

void SpaceProportionView::getPhotoSize(bool finalPass) {
    const std::uint64_t used = usedDisk();
    const DiskScan::Sums& s = *sums_;
    values_[kPhoto]->setText(percentText(s.photo, used));
    values_[kVideo]->setText(percentText(s.video, used));
    if (finalPass) {
        // Media that take more than the used space (a disk counted while it changed) leave the
        // apps nothing, not a share below zero.
        const std::uint64_t media = s.music + s.photo + s.video;
        appSize_ = used > media ? used - media : 0;
        values_[kApps]->setText(percentText(appSize_, used));
    } else {
        // The apps keep their earlier text and size here, because a remainder taken from partial
        // sums would be too large.
        ++interimPasses_;
    }
    if (used != 0) {
        // Whole points of the 240 between the ends; a bar never reaches past the right end, and
        // the apps take what is left.
        double x = kBarsLeft;
        // The bars are laid end to end, `x` carrying the last right edge. With 1000 used, photos
        // of 300 get 72 points (68 to 140), music of 100 gets 24 (to 164), video of 250 gets 60
        // (to 224), and the apps fill the last 84.
        for (int column : {kPhoto, kMusic, kVideo}) {
            const std::uint64_t size = column == kPhoto ? s.photo : column == kMusic ? s.music : s.video;
            // The product is taken in 128 bits because size * 240 would overflow 64 bits from
            // about 77 petabytes. The division drops fractions of a point.
            const double width = std::min(double(std::uint64_t(__uint128_t(size) * 240 / used)), kBarsRight - x);
            bars_[std::size_t(column)]->setFrame(ui::Rect(x, kBarY, width, kBarHeight));
            x += width;
        }
        bars_[kApps]->setFrame(ui::Rect(x, kBarY, kBarsRight - x, kBarHeight));
    }
    // Interim sums are not the final ones; only the final pass writes them.
    if (finalPass) DiskScan::save(s.music, s.photo, s.video, true);
}

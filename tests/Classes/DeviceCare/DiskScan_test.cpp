// The disk scan: the media size scan and its file, the proportion bar's passes and bars, the dial
// and its count, the estimates, the refresh, the permission tip, the help pages and the withdrawal
// of the low-space reminder.
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "AppShell/LocalNotificationSchedule.h"
#include "CareFixture.h"
#include "Device/AssetsLibrary.h"
#include "Device/MediaLibrary.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/DiskCenterView.h"
#include "DeviceCare/DiskCleanHelpView.h"
#include "DeviceCare/DiskScan.h"
#include "DeviceCare/DiskScanHelpViewController.h"
#include "DeviceCare/DiskScanViewController.h"
#include "DeviceCare/DiskView.h"
#include "DeviceCare/SpaceProportionView.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "TrelvaneWorks/CustomPageControl.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScreenCheck.h"
#include "UI/TableViewCell.h"
#include "support/Popups.h"
#include "support/Shell.h"

namespace {

class Disk : public CareTest {
protected:
    // `count` photos of `bytes` bytes each in the saved photos (and, with `album`, in an album).
    void photos(int count, std::size_t bytes, const std::string& album = {}) {
        const std::string file = fnd::Sandbox::tmp() + "/photo-" + std::to_string(bytes);
        std::ofstream(file) << std::string(bytes, 'p');
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            if (album.empty()) {
                ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(file));
            } else {
                files.push_back(file);
            }
        }
        if (!album.empty()) {
            ASSERT_TRUE(dev::AssetsLibrary::addToAlbum(album, files));
        }
    }
    // Runs what the threads and the main loop have to do.
    void settle() {
        ASSERT_TRUE(fnd::DispatchQueue::drain(10));
        fnd::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(fnd::DispatchQueue::drain(10));
        fnd::RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<DiskScanViewController> open() {
        auto s = push(std::make_shared<DiskScanViewController>());
        settle();
        return s;
    }
    static std::string rowCount(DiskScanViewController& s, int row) {
        auto cell = s.tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0));
        return cell ? static_cast<ui::Label*>(cell->viewWithTag(3))->text() : std::string("no cell");
    }
};

}  // namespace

TEST_F(Disk, TheScanEstimatesMusicAndWritesFinalSumsOnlyAtTheEnd) {
    dev::MediaLibrary::setSongCount(1500);
    EXPECT_EQ(DiskScan::musicEstimate(), 6'291'456'000ull);
    photos(3, 1000);
    auto scan = std::make_shared<DiskScan>();
    scan->scan();
    // A measurement under way is no result: a screen opened now measures afresh.
    auto file = DiskScan::sizeInfo();
    ASSERT_TRUE(file);
    EXPECT_EQ(fnd::Value(*file)["ScanState"].asInt(-1), 0);
    EXPECT_FALSE(DiskScan::finalSizes());
    settle();
    const auto sums = DiskScan::finalSizes();
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->music, 6'291'456'000ull);
    EXPECT_EQ(sums->photo, 3000u);
    EXPECT_EQ(sums->video, 0u);

    // Without the photos the enumeration fails and the file keeps saying it is unfinished.
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    std::make_shared<DiskScan>()->scan();
    settle();
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    EXPECT_FALSE(DiskScan::finalSizes());
    SpaceProportionView bar(ui::Rect(0, 0, 320, 80));
    EXPECT_FALSE(bar.showStorageFromCache());
    EXPECT_EQ(bar.valueLabel(SpaceProportionView::kMusic).text(), "-");
}

// A large library's assets are summed on a queue, not on the main run loop (the home panel's scan).
TEST_F(Disk, AssetsSummedOnAQueueLeaveTheMainRunLoopFree) {
    photos(250, 100);
    photos(50, 100, "Trip");
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> onMain{0}, elsewhere{0};
    std::atomic<bool> ended{false};
    auto sums = std::make_shared<DiskScan::Sums>();
    DiskScan::enumerateMedia(
        sums, [&](std::size_t) { ++(std::this_thread::get_id() == mainThread ? onMain : elsewhere); }, [&] { ended = true; }, nullptr,
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Background));
    settle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(onMain, 0);
    EXPECT_EQ(elsewhere, 300);
    EXPECT_EQ(sums->photo, 30000u);
}

TEST_F(Disk, TheFileKeepsSizesAboveFourGibibytesAndAPeerReadsThem) {
    ASSERT_TRUE(DiskScan::save(6'291'456'000ull, 5 * kGiB + 7, 123, true));
    const auto sums = DiskScan::finalSizes();
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->photo, 5 * kGiB + 7);
    SpaceProportionView bar(ui::Rect(0, 0, 320, 80));
    ASSERT_TRUE(bar.showStorageFromCache());
    EXPECT_EQ(bar.valueLabel(SpaceProportionView::kPhoto).text(), "62.50%");  // of 8 GiB used

    const std::string xml = shell::output("plistutil -i '" + DiskScan::filePath() + "' -f xml -o -");
    if (xml.empty()) GTEST_SKIP() << "no plistutil";
    EXPECT_NE(xml.find("<key>PhotoSize</key>\n\t<integer>5368709127</integer>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<key>ScanState</key>\n\t<integer>1</integer>"), std::string::npos) << xml;

    // Sizes that are not whole byte counts are no final sums.
    for (const char* bad : {"<dict><key>ScanState</key><integer>1</integer><key>MusicSize</key><integer>-5</integer>"
                            "<key>PhotoSize</key><integer>1</integer><key>VideoSize</key><integer>1</integer></dict>",
                            "<dict><key>ScanState</key><integer>1</integer></dict>", "<array/>", "garbage"}) {
        std::ofstream(DiskScan::filePath()) << "<?xml version=\"1.0\"?><plist version=\"1.0\">" << bad << "</plist>";
        EXPECT_FALSE(DiskScan::finalSizes()) << bad;
    }
}

TEST_F(Disk, InterimPassesComeAfterAssetOneOfEachHundredInAGroup) {
    photos(250, 100);
    photos(150, 100, "Trip");
    SpaceProportionView* bar = nullptr;
    auto view = std::make_shared<SpaceProportionView>(ui::Rect(0, 0, 320, 80));
    bar = view.get();
    view->refreshStorage();
    settle();
    // Saved photos: after 1, 101 and 201; the album's own: after 1 and 101 (each group counts
    // from 0 again). The final pass works out the apps and writes the file.
    EXPECT_EQ(bar->interimPassCount(), 5);
    EXPECT_EQ(bar->sums().photo, 40000u);
    EXPECT_EQ(bar->valueLabel(SpaceProportionView::kApps).text(), "100.00%");
    EXPECT_TRUE(DiskScan::finalSizes());
}

TEST_F(Disk, TheBarsShareTheWidthAndNeverPassTheRightEnd) {
    struct Case {
        std::uint64_t freeBytes, totalBytes, music, photo, video;
        std::vector<double> x, width;  // photos, music, video, apps
        const char* apps;
    } cases[] = {
        // 8 GiB used: photos a quarter, music an eighth, no video, the rest apps.
        {8 * kGiB, 16 * kGiB, kGiB, 2 * kGiB, 0, {68, 128, 158, 158}, {60, 30, 0, 150}, "62.50%"},
        // Media counted as more than the used space leave the apps nothing.
        {14 * kGiB, 16 * kGiB, kGiB, 2 * kGiB, kGiB, {68, 308, 308, 308}, {240, 0, 0, 0}, "0.00%"},
        // Nothing used: the bars stay where they were made, and no share is divided by nothing.
        {16 * kGiB, 16 * kGiB, kGiB, kGiB, kGiB, {68, 128, 188, 248}, {240, 180, 120, 60}, "0.00%"},
    };
    for (const Case& c : cases) {
        disk(c.freeBytes, c.totalBytes);
        ASSERT_TRUE(DiskScan::save(c.music, c.photo, c.video, true));
        SpaceProportionView bar(ui::Rect(0, 0, 320, 80));
        ASSERT_TRUE(bar.showStorageFromCache());
        for (int i = 0; i < SpaceProportionView::kColumns; ++i) {
            EXPECT_EQ(bar.bar(i).frame().x(), c.x[std::size_t(i)]) << c.freeBytes << " bar " << i;
            EXPECT_EQ(bar.bar(i).frame().width(), c.width[std::size_t(i)]) << c.freeBytes << " bar " << i;
        }
        EXPECT_EQ(bar.valueLabel(SpaceProportionView::kApps).text(), c.apps);
    }
}

TEST_F(Disk, TheScreenEstimatesWhatTheFreeSpaceHolds) {
    struct Case {
        std::uint64_t freeBytes;
        std::vector<std::string> counts;
    } cases[] = {{2 * kGiB, {"1024张", "512首", "512本", "39款", "146款"}}, {2 * kMiB - 1, {"0张", "0首", "0本", "0款", "0款"}}};
    for (const Case& c : cases) {
        disk(c.freeBytes, 16 * kGiB);
        auto s = open();
        s->view()->layoutIfNeeded();
        s->tableView().layoutIfNeeded();
        for (int row = 0; row < DiskScanViewController::kRows; ++row) EXPECT_EQ(rowCount(*s, row), c.counts[std::size_t(row)]) << row;
        pop();
    }
    render();
}

TEST_F(Disk, TheDialCountsTheUsedShareUpAndTheFreeShareDown) {
    disk(234, 1000);
    DiskView dial(ui::Rect(0, 0, 320, 147));
    EXPECT_EQ(dial.percentLabel().text(), "23%");
    EXPECT_EQ(dial.totalLabel().text(), "磁盘总量：1000");
    driver.wait(0.021);
    EXPECT_EQ(dial.percent(), 1);
    EXPECT_EQ(dial.percentLabel().text(), "99%");
    driver.wait(0.02 * 80);
    EXPECT_EQ(dial.percent(), 77);
    EXPECT_EQ(dial.percentLabel().text(), "23%");
    EXPECT_EQ(dial.disc().percent(), 77);
    EXPECT_FALSE(dial.isCounting());
    // The ring turns the other way, a turn in 24 s.
    EXPECT_NEAR(dial.arch(), -M_PI / 240 * std::floor(1.621 / 0.05), 1e-9);

    // No total: no share, no "nan%", and the count stops at its first tick.
    disk(0, 0);
    dial.refreshStorage();
    EXPECT_EQ(dial.percentLabel().text(), "0%");
    driver.wait(0.021);
    EXPECT_EQ(dial.percent(), 0);
    EXPECT_FALSE(dial.isCounting());
}

// The dial's white percentage and caption stand on the green disc, its highlight and the grey
// sector: readable once the count and the bounce are over, whatever the share.
TEST_F(Disk, TheDialsTextsReadOnTheDiscAtEveryShare) {
    for (std::uint64_t freeGiB : {16, 15, 8, 2, 0}) {
        SCOPED_TRACE(freeGiB);
        disk(freeGiB * kGiB, 16 * kGiB);
        open();
        driver.wait(3.5);
        EXPECT_EQ(ui::screenCheckReport(), "");
        pop();
    }
}

TEST_F(Disk, TheDialWithdrawsTheLowSpaceReminderOnceThereIsRoom) {
    LocalNotificationSchedule::presentDiskScanLocalNotification(true);
    ASSERT_TRUE(LocalNotificationSchedule::isHaveLocalNotificationType("DiskScanRemainLess"));
    disk(kGiB, 16 * kGiB);  // 6 %: still low
    DiskView low(ui::Rect(0, 0, 320, 147));
    EXPECT_TRUE(LocalNotificationSchedule::isHaveLocalNotificationType("DiskScanRemainLess"));
    disk(2 * kGiB, 16 * kGiB);  // 12 %
    low.refreshStorage();
    EXPECT_FALSE(LocalNotificationSchedule::isHaveLocalNotificationType("DiskScanRemainLess"));
}

TEST_F(Disk, RefreshTapsWithinHalfASecondMakeOneRefresh) {
    auto s = open();
    for (int i = 0; i < 3; ++i) {
        s->btnRefreshTapped();
        driver.wait(0.2);
    }
    EXPECT_EQ(s->refreshCount(), 0);
    driver.wait(0.35);
    EXPECT_EQ(s->refreshCount(), 1);
    settle();
    // The new bar measured afresh and wrote the file.
    EXPECT_TRUE(DiskScan::finalSizes());
    EXPECT_EQ(s->spaceView().valueLabel(SpaceProportionView::kApps).text(), "100.00%");
}

TEST_F(Disk, ThePhotoTipShowsOncePerBuildAndOnlyWhenPhotosAreClosed) {
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    auto s = open();
    ASSERT_TRUE(s->permissionTip());
    EXPECT_EQ(s->permissionTip()->message(), deviceCareText("Tips of photo privacy about disk"));
    ASSERT_TRUE(driver.pressAlertButton("我知道了"));
    pop();
    EXPECT_FALSE(open()->permissionTip());
    pop();

    // A new build asks again; with the photos open there is nothing to tell, and the build's gate
    // closes all the same.
    Configuration::setObject(fnd::Value("an earlier build"), "kShowAlertWithClosedLocationInDiskView");
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    EXPECT_FALSE(open()->permissionTip());
    pop();
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    EXPECT_FALSE(open()->permissionTip());
}

TEST_F(Disk, TheHelpPagesFollowTheDots) {
    auto help = push(std::make_shared<DiskScanHelpViewController>());
    ui::ScrollView& scroll = help->scrollView();
    ASSERT_EQ(help->pageControl().numberOfPages(), 3);
    EXPECT_EQ(scroll.contentSize().width, 3 * DiskCleanHelpView::kWidth);
    scroll.setContentOffset(ui::Point(2 * DiskCleanHelpView::kWidth, 0));
    help->scrollViewDidEndDecelerating(scroll);
    EXPECT_EQ(help->pageControl().currentPage(), 2);
    help->pageControl().setCurrentPage(0);
    help->pageControlValueChanged();
    driver.wait(0.25);
    EXPECT_EQ(scroll.contentOffset().x, 0);
    render();

    // A page's picture that names no image stays empty; the rest of the page shows.
    DiskCleanHelpView page(ui::Rect(0, 0, DiskCleanHelpView::kWidth, DiskCleanHelpView::kHeight));
    page.setImgvFirstImage(nullptr);
    EXPECT_FALSE(page.imgvFirst().image());
    page.setImgvSecondImage(ui::Image::imageNamed("disk_help_trash.png"));
    EXPECT_EQ(page.imgvSecond().frame(), ui::Rect(35, DiskCleanHelpView::kSecondImageTop, 240, 62));
}

// Adding photos from the albums screen and from an album's grid: which road the import takes,
// gathering in the system picker, the batch with its outcome, stopping and going on, the app going
// away in the middle (and the record the album's grid tells), and a photo taken with the camera.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AlbumScreenTest.h"
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Device/LocationManager.h"
#include "Device/SystemVersion.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/UpdateIndicator.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"
#include "ZadiviDav/Controllers/MediaPickerViewController.h"
#include "ZadiviDav/Controllers/PictureSafeViewController.h"

namespace {

// Holds a batch after a given photo until the test lets it go on.
class Pace {
public:
    explicit Pace(int holdAt) : holdAt_(holdAt) {}
    void photoHandled(int handled) {
        std::unique_lock l(m_);
        handled_ = handled;
        cv_.notify_all();
        if (handled == holdAt_) cv_.wait(l, [this] { return released_; });
    }
    bool waitFor(int handled) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, std::chrono::seconds(20), [&] { return handled_ >= handled; });
    }
    void release() {
        {
            std::lock_guard l(m_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int holdAt_, handled_ = 0;
    bool released_ = false;
};

class PhotoAdding : public AlbumScreenTest {
protected:
    void TearDown() override {
        dev::setSystemVersion("6.1.3");
        AlbumScreenTest::TearDown();
    }
    // A system whose photo library has no permission of its own and whose location service the
    // app may not use: the import gathers in the system picker (the tip was shown enough times).
    static void libraryThroughTheSystemPicker() {
        dev::setSystemVersion("5.1");
        dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
        vault().setShowAlertWhenLocationServiceOff(3);
    }
    // A library album of photos named p0.jpg, p1.jpg ...
    void libraryAlbum(const std::string& name, int photos) {
        std::vector<std::string> files;
        for (int i = 0; i < photos; ++i) files.push_back(writeFile("p" + std::to_string(i) + ".jpg", jpeg(50 + i, 40)));
        ASSERT_TRUE(dev::AssetsLibrary::addToAlbum(name, files));
    }
    std::shared_ptr<PictureSafeViewController> openAlbums() {
        auto albums = std::make_shared<PictureSafeViewController>();
        push(albums);
        window->layoutIfNeeded();
        return albums;
    }
    // Opens the system picker on a library album and picks the photos named.
    void gather(::PhotoAdding& adding, const std::string& album, int photos, const std::vector<int>& picks) {
        adding.importPhotosWithNoLocation();
        driver.wait(1);
        ASSERT_TRUE(adding.picker());
        ASSERT_TRUE(driver.tap(album + " (" + std::to_string(photos) + ")")) << driver.lastError();
        for (int i : picks) pick(adding, i);
    }
    // Picks photo i of the album the picker shows, its row scrolled into view.
    void pick(::PhotoAdding& adding, int i) {
        ui::View* page = adding.picker()->topViewController()->view().get();
        for (auto& v : page->subviews())
            if (auto* grid = dynamic_cast<ui::ScrollView*>(v.get())) grid->scrollRectToVisible(ui::Rect(0, 4 + (i / 4) * 79.0, 320, 79), false);
        ASSERT_TRUE(driver.tap("p" + std::to_string(i) + ".jpg")) << driver.lastError();
    }
    static std::vector<int> upTo(int n) {
        std::vector<int> v(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) v[std::size_t(i)] = i;
        return v;
    }
};

// While the library may be read the import goes to the vault's own chooser; otherwise to the
// system picker, on an older system after the location tip until it was answered three times.
TEST_F(PhotoAdding, TheImportTakesTheRoadThePermissionsAllow) {
    const struct {
        const char* system;
        bool photosDenied;
        int tips;
        const char* road;  // "chooser", "picker" or "tip"
    } cases[] = {
        {"6.1", false, 0, "chooser"},
        {"6.1", true, 0, "picker"},
        {"5.1", false, 0, "tip"},
        {"5.1", false, 3, "picker"},
    };
    for (const auto& c : cases) {
        dev::setSystemVersion(c.system);
        dev::AssetsLibrary::setAuthorizationStatus(c.photosDenied ? dev::AuthorizationStatus::Denied : dev::AuthorizationStatus::Authorized);
        dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
        vault().setShowAlertWhenLocationServiceOff(c.tips);
        auto albums = openAlbums();
        albums->adding().importPhotos();
        driver.wait(1);
        const std::string road = dynamic_cast<ImagePickerViewController*>(nav->topViewController()) ? "chooser"
                                 : albums->adding().picker()                                       ? "picker"
                                 : alertMessage().empty()                                          ? "nothing"
                                                                                                   : "tip";
        EXPECT_EQ(road, c.road) << c.system << " " << c.photosDenied << " " << c.tips;
        if (road == "tip") {
            ASSERT_TRUE(driver.pressAlertButton(text("I know it")));
            EXPECT_EQ(vault().showAlertWhenLocationServiceOff(), c.tips + 1);
            EXPECT_TRUE(albums->adding().picker());  // the answer opens the picker
        }
        if (auto* picker = albums->adding().picker()) picker->cancel();
        driver.wait(1);
        nav->popToRootViewControllerAnimated(false);
    }
}

// A photo picked twice is held once, a 21st is refused, and going back to the album list starts
// the count again.
TEST_F(PhotoAdding, GatheringHoldsTwentyAndEachPhotoOnce) {
    libraryThroughTheSystemPicker();
    libraryAlbum("Many", 21);
    auto albums = openAlbums();
    ::PhotoAdding& adding = albums->adding();
    gather(adding, "Many", 21, {0, 0});
    EXPECT_EQ(adding.gatheredCount(), 1u);
    EXPECT_EQ(adding.lblShowDetail()->text(), fnd::format(text("You already have chosen %d / 20 pictures"), {1L}));
    ASSERT_TRUE(adding.btnImport()->isEnabled());
    for (int i = 1; i <= 20; ++i) pick(adding, i);
    EXPECT_EQ(adding.gatheredCount(), 20u);
    EXPECT_EQ(adding.lblShowDetail()->text(), fnd::format(text("You already have chosen %d / 20 pictures"), {20L}));
    ASSERT_TRUE(adding.warning());
    EXPECT_FALSE(adding.warning()->isHidden());
    EXPECT_EQ(adding.warning()->lblIndicator()->text(), text("Sorry! 20 pictures each time"));

    ASSERT_TRUE(driver.back());
    driver.wait(1);
    EXPECT_EQ(adding.gatheredCount(), 0u);
    ASSERT_TRUE(driver.tap("Many (21)"));
    EXPECT_FALSE(adding.btnImport()->isEnabled());
}

// The batch stores every photo into the default album behind its progress, then gives its outcome
// (the advice to export first, while it has been shown fewer than three times).
TEST_F(PhotoAdding, ABatchStoresItsPhotosAndEndsWithItsOutcome) {
    libraryThroughTheSystemPicker();
    libraryAlbum("Trip", 3);
    auto albums = openAlbums();
    gather(albums->adding(), "Trip", 3, {0, 1, 2});
    ASSERT_TRUE(driver.tap(text("Import")));
    ASSERT_TRUE(settle());
    driver.wait(1);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 3u);
    EXPECT_EQ(albums->adding().gatheredCount(), 0u);
    EXPECT_TRUE(albums->updateIndicator()->isHidden());
    EXPECT_TRUE(vault().canAutoLock());
    EXPECT_TRUE(driver.expect(text("Important Prompt")));
    EXPECT_FALSE(vault().getInterruptOperation());
    EXPECT_EQ(vault().getInterruptTotalImage(), 3);
}

// The app going to the background while photo 3 of 10 is being stored: the batch stops before
// photo 4 and the record (10, 3, the default album) is told by that album's grid, once.
TEST_F(PhotoAdding, TheBackgroundMidBatchLeavesARecordToldOnce) {
    libraryThroughTheSystemPicker();
    libraryAlbum("Ten", 10);
    auto albums = openAlbums();
    Pace pace(3);
    albums->adding().setPhotoHandledObserver([&](int handled) { pace.photoHandled(handled); });
    gather(albums->adding(), "Ten", 10, upTo(10));
    ASSERT_TRUE(driver.tap(text("Import")));
    ASSERT_TRUE(pace.waitFor(3));
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidEnterBackgroundNotification);
    pace.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 3u);
    EXPECT_TRUE(vault().getInterruptOperation());
    EXPECT_EQ(vault().getInterruptTotalImage(), 10);
    EXPECT_EQ(vault().getInterruptExecutImage(), 3);
    EXPECT_EQ(vault().getInterruptDirId(), std::optional<std::int64_t>(0));
    nav->popToRootViewControllerAnimated(false);
    albums.reset();

    const std::string told = fnd::format(text("something interrupt the application last time, total image is %d, operation success "
                                              "operation photos is %d"),
                                         {10L, 3L});
    auto grid = openGrid(0);
    EXPECT_EQ(loadingText(*grid), told);
    nav->popToRootViewControllerAnimated(false);
    grid = openGrid(0);
    EXPECT_NE(loadingText(*grid), told);
}

// Stopping in the middle and going on stores the rest with the count going on; in an album's grid,
// quitting leaves the photos stored so far in the grid and the others unimported.
TEST_F(PhotoAdding, AStoppedBatchGoesOnOrQuits) {
    libraryThroughTheSystemPicker();
    libraryAlbum("Ten", 10);
    const std::int64_t trip = makeAlbum("Trip");
    for (const char* answer : {"Continue import", "quit improting"}) {
        const bool goOn = std::string(answer) == "Continue import";
        std::shared_ptr<BasicViewController> screen;
        ::PhotoAdding* adding = nullptr;
        if (goOn) {
            auto albums = openAlbums();
            adding = &albums->adding();
            screen = albums;
        } else {
            auto grid = openGrid(trip);
            adding = &grid->adding();
            screen = grid;
        }
        Pace pace(3);
        adding->setPhotoHandledObserver([&](int handled) { pace.photoHandled(handled); });
        gather(*adding, "Ten", 10, upTo(10));
        ASSERT_TRUE(driver.tap(text("Import")));
        ASSERT_TRUE(pace.waitFor(3));
        screen->btnUpdateCancelClick();
        pace.release();
        ASSERT_TRUE(settle());
        EXPECT_EQ(adding->handled(), 3) << answer;
        ASSERT_TRUE(driver.pressAlertButton(text(answer)));
        ASSERT_TRUE(settle());
        driver.wait(1);
        if (goOn) {
            EXPECT_EQ(vault().getTotalPicsWithDirId(0), 10u);
            EXPECT_EQ(adding->handled(), 10);
        } else {
            EXPECT_EQ(vault().getTotalPicsWithDirId(trip), 3u);
            EXPECT_EQ(static_cast<ImageShowViewController&>(*screen).itemInfos().size(), 3u);
            EXPECT_EQ(adding->gatheredCount(), 7u);
        }
        EXPECT_FALSE(vault().getInterruptOperation());
        nav->popToRootViewControllerAnimated(false);
    }
}

// A batch whose last photo cannot be stored still ends with its outcome.
TEST_F(PhotoAdding, TheOutcomeFollowsWhenTheLastPhotoFails) {
    libraryThroughTheSystemPicker();
    libraryAlbum("Three", 3);
    auto albums = openAlbums();
    albums->adding().setPhotoHandledObserver([](int handled) {
        // The thumbnails' folder gives way to a file: the third photo's files cannot be written.
        if (handled == 2) {
            fnd::FileManager::removeItem(imageThumbFolderPath());
            fnd::FileManager::writeFile(imageThumbFolderPath(), fnd::Data(4, 'x'));
        }
    });
    gather(albums->adding(), "Three", 3, {0, 1, 2});
    ASSERT_TRUE(driver.tap(text("Import")));
    ASSERT_TRUE(settle());
    driver.wait(1);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 2u);
    EXPECT_EQ(albums->adding().handled(), 3);
    EXPECT_TRUE(albums->updateIndicator()->isHidden());
    EXPECT_TRUE(driver.expect(text("Important Prompt")));
}

// No camera: the alert. A photo taken goes into the album, counted when the user takes part in
// the usage programme, and the camera closes.
TEST_F(PhotoAdding, APhotoTakenWithTheCameraIsStoredAtOnce) {
    auto albums = openAlbums();
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
    albums->adding().captureToSaveItem();
    EXPECT_EQ(alertMessage(), text("Your device may not have capture function, or the capture device may be limited."));
    ASSERT_TRUE(driver.pressAlertButton(text("I know it")));

    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, true);
    ui::ImagePickerController::queueCameraShot(writeFile("shot.jpg", jpeg(64, 48)));
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    const int before = FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(10014))];
    albums->adding().captureToSaveItem();
    driver.wait(1);
    ASSERT_TRUE(albums->adding().picker());
    ASSERT_TRUE(driver.tap("Take Photo"));
    driver.wait(1);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u);
    EXPECT_EQ(vault().getAllPicsWithDirId(0, true)->front()->valueForKey("source").asInt(0), 1);
    EXPECT_FALSE(albums->adding().picker());
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(10014))], before + 1);
}

}  // namespace

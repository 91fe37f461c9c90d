// The media services of the kit: the camera's queued shots behind its shutter, saving into the
// saved photos (in the background, told on the main loop, refused while the photos are denied),
// and the movie player on the process clock.
#include "Device/AssetsLibrary.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImagePickerController.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/MoviePlayerViewController.h"
#include "UI/SavedPhotosAlbum.h"
#include "UI/Window.h"
#include "UITest.h"
#include "support/Fixtures.h"

using namespace ui;

namespace {

class MediaServices : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        screen = std::make_shared<ViewController>();
        setRootViewController(*window, screen);
    }
    // Runs the main loop until the saves handed to the background are told.
    void settle() {
        fnd::DispatchQueue::drain(30);
        d.wait(0);
    }
    std::shared_ptr<ViewController> screen;
    Driver d;
};

struct Shots : ImagePickerControllerDelegate {
    std::vector<ImagePickerMediaInfo> taken;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo& info) override {
        taken.push_back(info);
    }
};

// Each press of the shutter takes the next shot of a kind the picker offers; a shot of the other
// kind waits; with nothing before the camera the shutter does nothing.
TEST_F(MediaServices, TheCameraTakesTheQueuedShotsInTurn) {
    const std::string clip = fixturePath("media/clip-2s.mp4");
    ImagePickerController::queueCameraShot(fixturePath("vault/jfif-small.jpg"));
    ImagePickerController::queueCameraShot(clip);
    ImagePickerController::queueCameraShot(fixturePath("ui/quadrants_8x8.png"));
    Shots shots;
    auto camera = std::make_shared<ImagePickerController>();
    camera->sourceType = ImagePickerSourceType::Camera;
    camera->setPickerDelegate(&shots);
    screen->presentViewController(camera, false);
    ASSERT_TRUE(d.tap("Take Photo"));
    ASSERT_TRUE(d.tap("Take Photo"));
    ASSERT_TRUE(d.tap("Take Photo"));  // only the movie is left: nothing is taken
    ASSERT_EQ(shots.taken.size(), 2u);
    EXPECT_EQ(shots.taken[0].originalImage->pixelWidth(), 48);
    EXPECT_EQ(shots.taken[1].originalImage->pixelWidth(), 8);
    EXPECT_TRUE(d.expect("Nothing before the camera"));
    EXPECT_EQ(ImagePickerController::queuedCameraShots(), 1u);
    camera->dismissViewControllerAnimated(false);

    camera = std::make_shared<ImagePickerController>();
    camera->sourceType = ImagePickerSourceType::Camera;
    camera->mediaTypes = {MediaTypeMovie};
    camera->setPickerDelegate(&shots);
    screen->presentViewController(camera, false);
    ASSERT_TRUE(d.tap("Record"));
    ASSERT_EQ(shots.taken.size(), 3u);
    EXPECT_EQ(shots.taken[2].mediaType, MediaTypeMovie);
    EXPECT_EQ(shots.taken[2].mediaURL.rfind(fnd::Sandbox::tmp(), 0), 0u);  // a copy in tmp, the app's to move
    EXPECT_EQ(fnd::FileManager::readFile(shots.taken[2].mediaURL), fnd::FileManager::readFile(clip));
    EXPECT_EQ(ImagePickerController::queuedCameraShots(), 0u);
}

// A picture and a video land in the saved photos; the completion comes later, on the main loop;
// what the saved photos do not take, or anything while the photos are denied, is an error.
TEST_F(MediaServices, SavesAreToldOnTheMainLoop) {
    // What each save was told, by its place in the order they were asked for (they run side by side).
    std::vector<std::optional<int>> told(5, -1);
    auto note = [&](std::size_t which) {
        return [&told, which](const std::optional<dev::AssetsError>& e) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            told[which] = e ? std::optional(e->code) : std::nullopt;
        };
    };
    auto picture = Image::imageWithContentsOfFile(fixturePath("ui/quadrants_8x8.png"));
    ASSERT_TRUE(picture);
    const std::string text = fnd::path::join(fnd::Sandbox::tmp(), "notes.mov");
    fnd::FileManager::writeFile(text, fnd::Data(200, 'n'));
    EXPECT_TRUE(VideoAtPathIsCompatibleWithSavedPhotosAlbum(fixturePath("media/clip-2s.mp4")));
    EXPECT_FALSE(VideoAtPathIsCompatibleWithSavedPhotosAlbum(text));

    ImageWriteToSavedPhotosAlbum(picture, note(0));
    SaveVideoAtPathToSavedPhotosAlbum(fixturePath("media/clip-2s.mp4"), note(1));
    ImageWriteToSavedPhotosAlbum(nullptr, note(2));
    SaveVideoAtPathToSavedPhotosAlbum(text, note(3));
    EXPECT_EQ(told, std::vector<std::optional<int>>(5, -1));  // nothing is told before the main loop runs
    settle();
    const std::optional<int> unavailable = dev::kAssetsLibraryDataUnavailableError;
    EXPECT_EQ(told, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, unavailable, unavailable, -1}));
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 2);

    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    ImageWriteToSavedPhotosAlbum(picture, note(4));
    settle();
    EXPECT_EQ(told[4], std::optional<int>(dev::kAssetsLibraryAccessUserDeniedError));
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 2);
}

struct Finishes {
    std::vector<int> reasons;
    explicit Finishes(MoviePlayerController& player) {
        fnd::NotificationCenter::defaultCenter().addObserverFor(this, MoviePlayerPlaybackDidFinishNotification, &player,
                                                                [this](const fnd::Notification& n) {
                                                                    reasons.push_back(int(n.userInfo[MoviePlayerPlaybackDidFinishReasonUserInfoKey].asInt(-1)));
                                                                });
    }
    ~Finishes() { fnd::NotificationCenter::defaultCenter().removeObserversFor(this); }
};

// The player shows the frame and the time as the clock moves and ends with the video, on Done, or
// at once for a file that is no video; each way it tells why and goes.
TEST_F(MediaServices, TheMoviePlayerFinishesAtTheEndOnDoneOrAtOnce) {
    const std::string notes = fnd::path::join(fnd::Sandbox::tmp(), "notes.mov");
    fnd::FileManager::writeFile(notes, fnd::Data(200, 'n'));
    const struct {
        std::string file;
        bool pressDone;
        MovieFinishReason reason;
        double seconds;  // until it finishes
    } cases[] = {
        {fixturePath("media/clip-3s-turned.mov"), false, MovieFinishReason::PlaybackEnded, 3},
        {fixturePath("media/clip-3s-turned.mov"), true, MovieFinishReason::UserExited, 1},
        {notes, false, MovieFinishReason::PlaybackError, 0},
    };
    for (const auto& c : cases) {
        auto player = std::make_shared<MoviePlayerViewController>(c.file);
        Finishes finishes(player->moviePlayer());
        screen->presentViewController(player, false);
        player->moviePlayer().play();
        d.wait(0);
        if (c.reason != MovieFinishReason::PlaybackError) {
            EXPECT_EQ(player->durationLabel()->text(), "00:03");
            EXPECT_EQ(player->elapsedLabel()->text(), "00:00");
            ASSERT_TRUE(player->frameView()->image());
            const std::uint32_t first = player->frameView()->image()->pixelAt(2, 2);
            d.wait(1.1);
            EXPECT_EQ(player->elapsedLabel()->text(), "00:01");
            EXPECT_NE(player->frameView()->image()->pixelAt(2, 2), first);  // a later frame
            EXPECT_TRUE(finishes.reasons.empty());
            if (c.pressDone) ASSERT_TRUE(d.tap("Done"));
            else d.wait(c.seconds);
        }
        EXPECT_EQ(finishes.reasons, (std::vector<int>{int(c.reason)})) << c.file;
        d.wait(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(player->moviePlayer().playbackState(), MoviePlaybackState::Stopped);
    }
}

}  // namespace

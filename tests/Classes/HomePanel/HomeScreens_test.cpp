// The settings screen, the home background and the crop screen, headless.
#include <memory>

#include "AppShell/Configuration.h"
#include "AppShell/RZMotionManager.h"
#include "Device/Camera.h"
#include "Device/MotionManager.h"
#include "Foundation/FileManager.h"
#include "HomePanel/CameraView.h"
#include "HomePanel/CutImageViewController.h"
#include "HomePanel/GyroscopeView.h"
#include "HomePanel/HalvernSettingViewController.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MetroBackgroundController.h"
#include "HomeTest.h"
#include "support/Fixtures.h"
#include "UI/AlertView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/SegmentedControl.h"
#include "UI/Switch.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

namespace {

// Puts the settings, background and crop controllers into a real window and navigation controller,
// then drives them by calling their handlers directly and feeding simulated camera and motion
// input. The results are read from the table, the views and the stored Configuration keys, which
// are how the screens pass choices to each other. Time is virtual, so delayed work runs only when
// a test advances the clock.
class Screens : public HomeTest {
protected:
    // The controllers' owners go first, while the simulated cameras and the module entries still
    // exist; the base class resets the rest afterwards. NewTagsVanishAfterTheFirstVisit also calls
    // this in mid-test, so it has to work more than once.
    void TearDown() override {
        nav.reset();
        window.reset();
        dev::Camera::removeAllDevices();
        HomeTest::TearDown();
    }
    template <class VC>
    std::shared_ptr<VC> show() {
        auto vc = std::make_shared<VC>();
        window = std::make_shared<ui::Window>();
        nav = std::make_shared<ui::NavigationController>(vc);
        ui::setRootViewController(*window, nav);
        window->makeKeyAndVisible();
        // A small step of the virtual clock lets work that is due at once run before the test
        // looks at the screen.
        fnd::Clock::advance(0.01);
        return vc;
    }
    // Walks the whole view tree, v included, and knows a tag by its image name. Hidden views are
    // counted too.
    static int countNewTags(ui::View& v) {
        int n = 0;
        if (auto* iv = dynamic_cast<ui::ImageView*>(&v); iv && iv->image() && iv->image()->name() == "new_tag") ++n;
        for (const auto& s : v.subviews()) n += countNewTags(*s);
        return n;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(Screens, SettingsRowsFollowTheKeys) {
    // The segment runs opposite to the stored type: type 1 (camera) is segment 0, and type 0
    // (picture) is segment 1. Section 2 has one row for the camera and three for pictures.
    Configuration::setInt(1, "KeyMainPanelBackgroundType");
    Configuration::setObject(fnd::Value("3"), "KeyMainPanelBackImageTag");
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {});
    auto s = show<HalvernSettingViewController>();
    auto& table = s->tableView();
    EXPECT_EQ(table.numberOfSections(), 6);
    EXPECT_EQ(table.numberOfRowsInSection(2), 1);
    EXPECT_EQ(table.numberOfRowsInSection(3), 2);
    auto segmentCell = table.cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(segmentCell);
    ui::SegmentedControl* segment = nullptr;
    // The control is found by its type among the cell's subviews, so the test does not depend on
    // its position there.
    for (const auto& v : segmentCell->contentView().subviews())
        if (auto* sc = dynamic_cast<ui::SegmentedControl*>(v.get())) segment = sc;
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->selectedSegmentIndex(), 0);
    segment->setSelectedSegmentIndex(1);
    s->selectSegmentBtn(*segment);
    EXPECT_EQ(Configuration::intForKey("KeyMainPanelBackgroundType"), 0);
    EXPECT_EQ(table.numberOfRowsInSection(2), 3);
    fnd::Clock::advance(1);
    // Picture tag "3", stored at the start, stands for the user's own photo, and the row names it
    // so.
    EXPECT_EQ(s->cellForRowAtIndexPath(table, {2, 1})->detailTextLabel()->text(), "自定义");

    // The bounce ball brings the lottery row; off again it takes the row and the lottery away.
    ui::Switch ball;
    // This switch is not the one in the table; the handler acts on the state of the switch it is
    // given.
    ball.setOn(true);
    s->switchedBounceBall(ball);
    EXPECT_EQ(table.numberOfRowsInSection(3), 3);
    // Set by hand so that switching the ball off has a lottery choice to clear.
    Configuration::setObject(fnd::Value(true), "KeyJoinLotteryDraw");
    ball.setOn(false);
    s->switchedBounceBall(ball);
    EXPECT_EQ(table.numberOfRowsInSection(3), 2);
    EXPECT_FALSE(Configuration::objectForKey("KeyJoinLotteryDraw").truth());
}

TEST_F(Screens, CameraChoiceNeedsACamera) {
    auto s = show<HalvernSettingViewController>();
    ui::SegmentedControl segment({"摄像头", "图片"});
    // No camera is simulated here, so the handler puts the segment back from 0 to 1, keeps the
    // three picture rows and shows one alert.
    segment.setSelectedSegmentIndex(0);
    s->selectSegmentBtn(segment);
    EXPECT_EQ(segment.selectedSegmentIndex(), 1);
    EXPECT_EQ(s->tableView().numberOfRowsInSection(2), 3);
    auto popups = ui::PopupView::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->title(), homeText("alert"));
}

TEST_F(Screens, NewTagsVanishAfterTheFirstVisit) {
    auto s = show<HalvernSettingViewController>();
    fnd::Clock::advance(1);
    EXPECT_EQ(countNewTags(*s->view()), 2);
    // This pair of calls makes the screen disappear without a pop; leaving it is what stores both
    // keys.
    s->beginAppearanceTransition(false, false);
    s->endAppearanceTransition();
    EXPECT_TRUE(Configuration::hasKey("kHalvernSettingsNewItem"));
    EXPECT_TRUE(Configuration::hasKey("kHalvernSettingsNewTagVibrate"));
    // Rebuilds the fixture inside one test for a second visit. Both keys are stored again below,
    // so this half does not depend on what survives the reset.
    TearDown();
    SetUp();
    Configuration::setObject(fnd::Value(true), "kHalvernSettingsNewItem");
    Configuration::setObject(fnd::Value(true), "kHalvernSettingsNewTagVibrate");
    auto again = show<HalvernSettingViewController>();
    fnd::Clock::advance(1);
    EXPECT_EQ(countNewTags(*again->view()), 0);
}

TEST_F(Screens, OlderTypeFlagStartsTheCamera) {
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("home/camera_red_24x32.png")});
    // The older flag set to false means "no picture". Starting the background turns it into type
    // 1, removes the old key and runs the camera in place of the gyroscope view.
    Configuration::setObject(fnd::Value(false), "KeyMainPanelBackViewType");
    auto bg = show<MetroBackgroundController>();
    bg->startUpdateBackground();
    EXPECT_FALSE(bg->cameraView()->isHidden());
    EXPECT_TRUE(bg->gyroscopeView()->isHidden());
    ASSERT_TRUE(bg->cameraView()->avCaptureSession());
    EXPECT_TRUE(bg->cameraView()->avCaptureSession()->isRunning());
    EXPECT_EQ(Configuration::intForKey("KeyMainPanelBackgroundType"), 1);
    EXPECT_FALSE(Configuration::hasKey("KeyMainPanelBackViewType"));
    bg->stopUpdateBackground();
    // Stopping drops the session altogether instead of leaving a halted one behind.
    EXPECT_FALSE(bg->cameraView()->avCaptureSession());
}

TEST_F(Screens, MissingOwnPhotoFallsBackToPictureTwo) {
    Configuration::setInt(0, "KeyMainPanelBackgroundType");
    // Tag 3 asks for the user's photo, the file that the crop screen writes. Without that file the
    // start stores tag 2 and its name, so the settings agree with the picture shown.
    Configuration::setObject(fnd::Value("3"), "KeyMainPanelBackImageTag");
    auto bg = show<MetroBackgroundController>();
    bg->startUpdateBackground();
    EXPECT_EQ(Configuration::objectForKey("KeyMainPanelBackImageTag").asString(""), "2");
    EXPECT_EQ(Configuration::objectForKey("KeyMainPanelBackImageName").asString(""), "冬日晨曦");
}

TEST_F(Screens, OwnPhotoShownAtFixedSizeAndTiltClamped) {
    GyroscopeView g(ui::Rect(0, 0, 320, 460));
    g.setViewBackGroundImage(ui::Image::imageWithContentsOfFile(fixturePath("home/camera_red_24x32.png")));
    // The view takes 450 x 600 whatever the picture's own size (24 x 32 here) and its first frame.
    // That is 130 wider and 140 higher than the 320 x 460 frame, which is the room that tilting
    // can use.
    EXPECT_EQ(g.frame().size, (ui::Size{450, 600}));
    dev::MotionManager::setDeviceMotionAvailable(true);
    dev::DeviceMotion m;
    // The offsets are 140 * roll - 210 and 170 * pitch - 255. Here they come to -200, which stops
    // at -130, and 85, which stops at 0.
    m.roll = 10.0 / 140;  // fx = -200
    m.pitch = 2;          // fy above 0
    auto& motion = RZMotionManager::sharedMotionManager();
    // updateBackGround() gets its reading from this shared manager, so updates are started before
    // the reading is fed, and stopped at the end so they do not run on into other tests.
    motion.startDeviceMotionUpdates();
    dev::MotionManager::simulateDeviceMotion(m);
    g.updateBackGround();
    EXPECT_EQ(g.frame().origin, (ui::Point{-130, 0}));
    motion.stopDeviceMotionUpdates();
}

TEST_F(Screens, CropNeedsAPhotoThenStoresTheCut) {
    auto crop = show<CutImageViewController>();
    // With no photo set, the call only shows an error and stores nothing.
    crop->getNewImage(4);
    auto popups = ui::PopupView::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->title(), "错误!");
    EXPECT_FALSE(Configuration::hasKey("KeyMainPanelBackImageTag"));
    ui::PopupView::dismissAllSilently();

    // 700 x 900 is large enough for the whole 600 x 800 cut at zoom 2. At zoom 1 the cut would be
    // 1200 x 1600 and be trimmed to the photo.
    ui::ImageContext ctx({700, 900}, true, 1);
    ctx.painter().setFillColor(ui::Color::red());
    ctx.painter().fillRect(ui::Rect(0, 0, 700, 900));
    crop->setWallpaper(ctx.image());
    crop->scrollView().setZoomScale(2);
    crop->scrollView().setContentOffset({-40, -10});
    crop->getNewImage(4);
    auto cut = crop->resultView().image();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 600);
    EXPECT_EQ(cut->pixelHeight(), 800);
    // A successful cut also selects itself: tag 3 is stored along with the file.
    EXPECT_EQ(Configuration::objectForKey("KeyMainPanelBackImageTag").asString(""), "3");
    EXPECT_TRUE(fnd::FileManager::fileExists(MetroBackgroundController::userImagePath()));
}

}  // namespace

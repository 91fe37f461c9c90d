// The scanner's views on their own: the frame crop, the result card's types and spinner, the scan
// frame, the tool bar's styles, the copyable text, the first-use tip and the browser's banner.
#include "Classes/Scanner/ScannerTest.h"
#include "Foundation/NotificationCenter.h"
#include "Scanner/YKFreshTipView.h"
#include "Scanner/YKImageUtil.h"
#include "Scanner/YKOverlayView.h"
#include "Scanner/YKRotatingView.h"
#include "Scanner/YKWebBrowseTips.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Pasteboard.h"
#include "UI/Renderer.h"
#include "support/TextBreaks.h"

namespace {

// A frame whose every pixel says where it is: blue is x mod 256, green y mod 256, red x / 256.
dev::PixelBuffer numbered(int width, int height) {
    dev::PixelBuffer p = dev::PixelBuffer::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.row(y) + x * 4;
            px[0] = std::uint8_t(x % 256), px[1] = std::uint8_t(y % 256), px[2] = std::uint8_t(x / 256);
        }
    return p;
}

struct Recorder : YKToolBarViewDelegate {
    std::vector<std::string> calls;
    void continueScanWithToolBar(YKToolBarView*) override { calls.push_back("continue"); }
    void openNetworkWithToolBar(YKToolBarView*) override { calls.push_back("open network"); }
    void cancelWithToolBar(YKToolBarView*) override { calls.push_back("cancel"); }
    void reOpenNetworkWithToolBar(YKToolBarView*) override { calls.push_back("reopen network"); }
};

}  // namespace

// The square under the scan frame, cut from the middle of the camera frame and clipped to it.
TEST(ScannerCrop, CutsTheRectanglesSizeFromTheMiddleOfTheFrame) {
    struct Case {
        int width, height;
        ui::Rect rect;
        ui::Rect expected;
    } cases[] = {
        {320, 240, {32, 128, 256, 256}, {32, 0, 256, 240}},
        {640, 480, {32, 128, 256, 256}, {192, 112, 256, 256}},
        {200, 100, {0, 0, 256, 256}, {0, 0, 200, 100}},
        {320, 240, {0, 0, 0, 0}, {160, 120, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto frame = numbered(c.width, c.height);
        const auto cut = YKImageUtil::newImageWithCVImageBufferRef(frame, c.rect);
        ASSERT_EQ(cut.width, int(c.expected.width())) << c.width;
        ASSERT_EQ(cut.height, int(c.expected.height())) << c.width;
        if (cut.width == 0) continue;
        const std::uint8_t* corner = cut.row(0);
        const int x = int(c.expected.x()), y = int(c.expected.y());
        EXPECT_EQ(corner[0], x % 256);
        EXPECT_EQ(corner[1], y % 256);
        const std::uint8_t* last = cut.row(cut.height - 1) + (cut.width - 1) * 4;
        EXPECT_EQ(last[0], (x + cut.width - 1) % 256);
        EXPECT_EQ(last[1], (y + cut.height - 1) % 256);
    }
}

TEST_F(ScannerTest, CheckingCardKeepsOneSpinnerAndTurnsOverIntoTheSafeCard) {
    auto card = std::make_shared<YKResultView>(ui::Rect(0, 44, 320, 300));
    card->setResultViewContent(YKResultView::Checking, "http://a.test/");
    card->setResultViewContent(YKResultView::Checking, "http://a.test/");
    wait(0.3 + 1e-6);
    EXPECT_DOUBLE_EQ(card->degrees(), 180);  // three steps of one timer, not six of two
    wait(0.3);
    EXPECT_DOUBLE_EQ(card->degrees(), 360);
    wait(0.1);
    EXPECT_DOUBLE_EQ(card->degrees(), 60);

    card->setResultViewContent(YKResultView::Safe, "http://a.test/");
    EXPECT_FALSE(card->spinning());
    EXPECT_EQ(card->titleLabel().text(), "正在检测中...");
    ASSERT_TRUE(card->iconImagView().layer().animationForKey("rotationAnimation"));
    wait(1.0 + 1e-6);
    EXPECT_FALSE(card->iconImagView().layer().animationForKey("rotationAnimation"));
    EXPECT_EQ(card->iconImagView().image(), ui::Image::imageNamed("Barcode.bundle/yk_icon_ok.png"));
    EXPECT_EQ(card->titleLabel().text(), "安全网站 Velto安全中心认证");
    EXPECT_EQ(card->textContentLabel().text(), "http://a.test/");
    EXPECT_TRUE(card->iconImagView().layer().transform().isIdentity());
}

// Which texts each card type sets, and what it leaves as it was.
TEST_F(ScannerTest, CardTypesSetTheirTextsAndLeaveTheRest) {
    auto card = std::make_shared<YKResultView>(ui::Rect(0, 44, 320, 300));
    card->setResultViewContent(YKResultView::Text, "first");
    const ui::Color dim = card->subTitleLabel().textColor();
    struct Case {
        int type;
        const char* title;
        const char* content;
    } cases[] = {
        {YKResultView::Dangerous, "危险二维码，包含恶意网站", "second"},
        {YKResultView::ConnectionFailed, "网络连接失败", "second"},  // the content stays
        {2, "网络连接失败", "second"},                               // nothing changes
        {5, "网络连接失败", "second"},
        {YKResultView::CheckFailed, "检测遇到异常", "third"},
        {YKResultView::NoNetwork, "您没有连接网络", "fourth"},
        {YKResultView::Text, "扫描已完成", "fifth"},
    };
    const char* texts[] = {"second", "x", "y", "z", "third", "fourth", "fifth"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        card->setResultViewContent(cases[i].type, texts[i]);
        EXPECT_EQ(card->titleLabel().text(), cases[i].title) << cases[i].type;
        EXPECT_EQ(card->textContentLabel().text(), cases[i].content) << cases[i].type;
    }
    // The no-network card's green subtitle stays with the cards after it.
    EXPECT_FALSE(card->subTitleLabel().textColor() == dim);
    EXPECT_EQ(card->textIntroLabel().text(), "二维码扫描结果");
}

// A scanned text whose line breaks inside a word (a Wi-Fi password, an address) shows its own
// characters only, so that a user copying it by eye types what the code holds: the card looks
// exactly as with the text broken by hand where its lines break, grown as the scanner grows it, at
// both screen heights.
TEST_F(ScannerTest, ResultCardBreaksAWordWithoutAddingAnything) {
    const std::string codes[] = {
        "WIFI:T:WPA;S:HomeNetworkOfTheZhangFamilyUpstairs;P:averyveryverylongpasswordwithoutspaces;;",
        "MECARD:N:张三;TEL:13800138000;EMAIL:zs@example.com;;",
    };
    for (double height : {480.0, 568.0}) {
        ui::Screen::mainScreen().configure({320, height}, 2);
        window->setFrame(ui::Rect(0, 0, 320, height));
        for (const auto& code : codes) {
            SCOPED_TRACE(std::to_string(int(height)) + " " + code);
            auto card = std::make_shared<YKResultView>(ui::Rect(0, 44, 320, 300));
            window->addSubview(card);
            card->setResultViewContent(YKResultView::Text, code);
            card->setFrame(ui::Rect(0, 44, 320, card->fittingHeight(height - 62 - 44)));
            window->layoutIfNeeded();
            YKClipLabel& label = card->textContentLabel();
            int lines = 0;
            const std::string byHand =
                brokenByHand(code, label.font(), label.bounds().width(), label.numberOfLines(), label.lineBreakMode(), &lines);
            ASSERT_GE(lines, 2);
            // Through PNG files, as the simulator's shots show the card (HALVERN_KEEP_SANDBOX keeps them).
            const std::string name = fnd::Sandbox::tmp() + "/card-" + std::to_string(int(height)) + "-" + code.substr(0, 4);
            auto shot = [&](const std::string& path) {
                EXPECT_TRUE(ui::renderToPNG(*window, path, 2));
                return ui::Image::imageWithContentsOfFile(path);
            };
            auto wrapped = shot(name + "-wrapped.png");
            label.setText(byHand);
            auto broken = shot(name + "-by-hand.png");
            card->removeFromSuperview();
            ASSERT_TRUE(wrapped && broken);
            EXPECT_EQ(differingPixels(*wrapped, *broken), 0);
        }
    }
}

TEST_F(ScannerTest, ScanFrameHighlightsOnlyOnAChangeAndShowsTheDelayTipOnlyWhileScanning) {
    auto frame = std::make_shared<YKOverlayView>(ui::Rect(32, 128, 256, 256));
    EXPECT_EQ(frame->cropRect(), ui::Rect(32, 128, 256, 256));
    EXPECT_TRUE(frame->isHighlight());
    const auto turn = frame->rotatingView().layer().animationForKey("rotationAnimation");
    ASSERT_TRUE(turn);
    frame->setHighlight(true);  // unchanged: the turn under way goes on
    EXPECT_EQ(frame->rotatingView().layer().animationForKey("rotationAnimation"), turn);
    EXPECT_FALSE(frame->detectingTips().isHidden());

    frame->showOrHiddenTipImage(false);
    EXPECT_FALSE(frame->delayTipImageView().isHidden());
    EXPECT_TRUE(frame->detectingTips().isHidden());
    frame->setHighlight(false);
    EXPECT_TRUE(frame->rotatingView().isStopped());
    EXPECT_EQ(frame->frameImageView().image(), ui::Image::imageNamed("Barcode.bundle/yk_frame_gray.png"));
    frame->showOrHiddenTipImage(false);  // grey: the tip stays away
    frame->showOrHiddenTipImage(true);
    frame->showOrHiddenTipImage(false);
    EXPECT_TRUE(frame->delayTipImageView().isHidden());

    // The stopped indicator finishes its turn and begins no other.
    wait(4.1);
    EXPECT_FALSE(frame->rotatingView().layer().animationForKey("rotationAnimation"));
    frame->setHighlight(true);
    EXPECT_TRUE(frame->rotatingView().layer().animationForKey("rotationAnimation"));
    EXPECT_FALSE(frame->detectingTips().isHidden());
    wait(4.1);  // one turn ends, the next begins
    EXPECT_TRUE(frame->rotatingView().layer().animationForKey("rotationAnimation"));
}

TEST_F(ScannerTest, ToolBarStylesHaveTheirButtons) {
    struct Case {
        int style;
        std::vector<std::string> titles;
        std::vector<std::string> calls;
    } cases[] = {
        {2, {"确定"}, {"open network"}},
        {3, {"继续扫描"}, {"continue"}},
        {4, {"重新开启网络", "取消"}, {"reopen network", "cancel"}},
        {5, {"重新检测"}, {"continue"}},
        {1, {}, {}},
        {9, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto bar = std::make_shared<YKToolBarView>(ui::Rect(0, 418, 320, 62), c.style);
        Recorder recorder;
        bar->setDelegate(&recorder);
        bar->layoutIfNeeded();
        std::vector<std::string> titles;
        for (auto& v : bar->subviews())
            if (auto* b = dynamic_cast<ui::Button*>(v.get())) {
                titles.push_back(b->currentTitle());
                b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(recorder.calls, c.calls);
        if (c.style == 4) {
            EXPECT_EQ(bar->scanBtn().frame(), ui::Rect(5, 11, 150, 40));
            EXPECT_EQ(bar->cancelBtn().frame(), ui::Rect(170, 11, 150, 40));
        }
    }
}

TEST_F(ScannerTest, ScannedTextCanBeCopiedAndOnlyCopied) {
    openBefore("hello");
    wait(kFrame + 0.5);
    ui::Pasteboard::generalPasteboard().setString("before");
    ASSERT_TRUE(driver.tap("hello")) << driver.lastError();
    auto& menu = ui::MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.menuItemTitles(), std::vector<std::string>{"Copy"});
    ASSERT_TRUE(menu.performItem("Copy"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "hello");
}

// A tap closes the tip at once; its timer, which the tap does not stop, says so a second time.
TEST_F(ScannerTest, FirstUseTipClosesOnATapAndItsTimerSpeaksAgain) {
    int closed = 0;
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, YKFreshTipView::kCloseNotification, nullptr,
                                                            [&](const fnd::Notification&) { ++closed; });
    auto tip = std::make_shared<YKFreshTipView>(window->bounds());
    window->addSubview(tip);
    tip->startDisappearTimer();
    ASSERT_TRUE(driver.tap(ui::Point{160, 440})) << driver.lastError();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(tip->superview(), nullptr);
    wait(6);
    EXPECT_EQ(closed, 2);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
}

TEST_F(ScannerTest, BannerCloseButtonKeepsItsPlaceFromTheScreensEdge) {
    for (double width : {320.0, 200.0, 500.0}) {
        auto banner = std::make_shared<YKWebBrowseTips>(ui::Rect(0, 44, width, 66));
        banner->layoutIfNeeded();
        EXPECT_EQ(banner->closeBtn().frame(), ui::Rect(285, 20, 25, 25)) << width;
    }
}

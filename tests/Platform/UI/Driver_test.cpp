// The driver acting on a small two-screen app by texts alone: a list, a detail screen with a button
// that asks for confirmation, a text field, going back; and the tree and screenshot it gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/Sandbox.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/SegmentedControl.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UITest.h"

using namespace ui;

namespace {

class DetailScreen : public ViewController, public AlertViewDelegate {
public:
    void loadView() override {
        ViewController::loadView();
        status = std::make_shared<Label>(Rect(20, 20, 280, 30));
        status->setText("Not reset");
        view()->addSubview(status);
        auto reset = Button::buttonWithType(ButtonType::RoundedRect);
        reset->setFrame(Rect(20, 80, 280, 44));
        reset->setTitle("Reset counters");
        reset->addTarget(this, [this] {
            alert = std::make_shared<AlertView>("Reset?", "All counters go back to zero.", static_cast<AlertViewDelegate*>(this), "Cancel",
                                                std::vector<std::string>{"Reset"});
            alert->show();
        }, ControlEventTouchUpInside);
        view()->addSubview(reset);
        name = std::make_shared<TextField>(Rect(20, 140, 280, 31));
        name->setPlaceholder("Name");
        view()->addSubview(name);
    }
    void viewDidLoad() override {
        navigationItem().setRightBarButtonItem(BarButtonItem::withSystemItem(BarButtonSystemItem::Edit, [this](BarButtonItem&) {
            name->becomeFirstResponder();
        }));
    }
    void alertViewClickedButtonAtIndex(AlertView& a, int index) override {
        if (index != a.cancelButtonIndex()) status->setText("Counters reset");
    }
    std::shared_ptr<Label> status;
    std::shared_ptr<TextField> name;
    std::shared_ptr<AlertView> alert;
};

class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    ListScreen() { setTitle("Traffic"); }
    void loadView() override {
        auto table = std::make_shared<TableView>(Rect(0, 0, 320, 416), TableViewStyle::Grouped);
        table->setDataSource(this);
        table->setDelegate(this);
        setView(table);
    }
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath ip) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1);
        static const char* const names[] = {"Today", "This month", "Settings"};
        cell->textLabel()->setText(names[ip.row]);
        cell->detailTextLabel()->setText(ip.row < 2 ? "12 MB" : "");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
        t.deselectRowAtIndexPath(ip, true);
        if (ip.row != 2) return;
        detail = std::make_shared<DetailScreen>();
        detail->setTitle("Settings");
        navigationController()->pushViewController(detail, true);
    }
    std::shared_ptr<DetailScreen> detail;
};

using DriverTest = UITest;

TEST_F(DriverTest, TwoScreenAppDrivenByTextsAlone) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    setRootViewController(*window, nav);
    Driver d;

    EXPECT_TRUE(d.expect("Traffic"));
    EXPECT_TRUE(d.expect("This month"));
    ASSERT_TRUE(d.tap("Settings")) << d.lastError();
    ASSERT_EQ(nav->topViewController(), list->detail.get());
    EXPECT_TRUE(d.expect("Not reset"));
    EXPECT_FALSE(d.expect("This month"));  // the list left the window

    ASSERT_TRUE(d.tap("Reset counters")) << d.lastError();
    EXPECT_TRUE(d.expect("All counters go back to zero."));
    // The alert covers the screen: what lies under it cannot be tapped.
    EXPECT_FALSE(d.tap("Not reset"));
    ASSERT_TRUE(d.pressAlertButton("Reset")) << d.lastError();
    EXPECT_TRUE(d.expect("Counters reset"));

    ASSERT_TRUE(d.tap("Edit")) << d.lastError();  // a drawn system item, found by its name
    ASSERT_TRUE(d.type("Hal\bvern")) << d.lastError();
    EXPECT_EQ(list->detail->name->text(), "Havern");

    ASSERT_TRUE(d.back()) << d.lastError();
    EXPECT_EQ(nav->topViewController(), list.get());
    EXPECT_TRUE(d.expect("Today"));
    EXPECT_FALSE(d.tap("Nowhere"));
    EXPECT_NE(d.lastError().find("Nowhere"), std::string::npos);
}

// Back pops the stack in front; a screen presented over it at its own root is not left that way
// (its own button closes it), and the stack under it stays as it is.
TEST_F(DriverTest, BackLeavesAPresentedScreenToItsOwnButton) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    setRootViewController(*window, nav);
    Driver d;
    ASSERT_TRUE(d.tap("Settings")) << d.lastError();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto picker = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    nav->presentViewController(picker, false);
    d.wait(1);
    EXPECT_FALSE(d.back());
    EXPECT_NE(d.lastError().find("its own button"), std::string::npos) << d.lastError();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Deeper in the presented stack, back goes back within it.
    picker->pushViewController(std::make_shared<ViewController>(), false);
    ASSERT_TRUE(d.back()) << d.lastError();
    EXPECT_EQ(picker->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(DriverTest, TreeAndShotShowTheScreen) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    setRootViewController(*window, nav);
    Driver d;
    std::string tree = d.tree();
    EXPECT_NE(tree.find("NavigationBar"), std::string::npos);
    EXPECT_NE(tree.find("TableView"), std::string::npos);
    EXPECT_NE(tree.find("\"This month\""), std::string::npos);
    auto texts = d.visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12 MB"), texts.end());

    std::string path = fnd::Sandbox::tmp() + "/screen.png";
    ASSERT_TRUE(d.shot(path));
    auto image = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 480);
    // A shot into a folder that is not there says why it failed.
    EXPECT_FALSE(d.shot(fnd::Sandbox::tmp() + "/no such folder/screen.png"));
    EXPECT_NE(d.lastError().find("No such file or directory"), std::string::npos) << d.lastError();
    EXPECT_FALSE(d.swipe("sideways"));
}

}  // namespace

TEST_F(DriverTest, TextOnAViewThatLetsTouchesThroughTapsWhatLiesBeneath) {
    // A tab-bar-like strip: a button, a caption over it that takes no touches, and a caption that
    // a later, opaque view covers.
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(0, 400, 80, 49));
    button->addTarget(this, [&] { ++taps; }, ControlEventTouchUpInside);
    auto overlay = std::make_shared<View>(Rect(0, 400, 80, 49));
    overlay->setUserInteractionEnabled(false);
    auto caption = std::make_shared<Label>(Rect(0, 32, 80, 13));
    caption->setText("History");
    overlay->addSubview(caption);
    auto hidden = std::make_shared<Label>(Rect(100, 400, 80, 20));
    hidden->setText("Beneath");
    hidden->setUserInteractionEnabled(false);
    auto cover = std::make_shared<Button>(Rect(90, 390, 120, 40));
    for (auto v : std::vector<std::shared_ptr<View>>{button, overlay, hidden, cover}) window->addSubview(v);

    Driver driver;
    EXPECT_TRUE(driver.tap("History")) << driver.lastError();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(driver.tap("Beneath"));
    EXPECT_NE(driver.lastError().find("covered"), std::string::npos);
}

// A text reads once, as drawn: each segment's title on its own, and a button's title once (its title
// label draws it); a tap on a segment's title selects that segment, wherever it lies in the control.
TEST_F(DriverTest, SegmentsAndButtonTitlesReadAsDrawnAndSegmentsAreTappedByTitle) {
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"});
    segments->setFrame(Rect(10, 100, 300, 30));
    segments->setSelectedSegmentIndex(1);
    int changes = 0;
    segments->addTarget(this, [&] { ++changes; }, ControlEventValueChanged);
    auto picture = std::make_shared<SegmentedControl>(std::vector<std::string>{"Camera"});
    picture->setFrame(Rect(10, 150, 120, 30));
    picture->setImage(Image::imageNamed("missing-picture.png"), 0);
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame(Rect(10, 200, 120, 44));
    button->setTitle("Save");
    for (auto v : std::vector<std::shared_ptr<View>>{segments, picture, button}) window->addSubview(v);

    Driver driver;
    const std::vector<std::string> drawn = {"Day", "Week", "Month", "Save"};
    EXPECT_EQ(driver.visibleTexts(), drawn);
    EXPECT_EQ(driver.frameOfText("Month"), Rect(210, 100, 100, 30));
    struct Case {
        const char* title;
        int selected;
    } cases[] = {{"Month", 2}, {"Day", 0}, {"Week", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(driver.tap(c.title)) << driver.lastError();
        EXPECT_EQ(segments->selectedSegmentIndex(), c.selected);
        const auto shown = driver.shownTexts();
        ASSERT_EQ(shown.size(), drawn.size());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].selected, int(i) == c.selected) << shown[i].text;
    }
    EXPECT_EQ(changes, 3);
}

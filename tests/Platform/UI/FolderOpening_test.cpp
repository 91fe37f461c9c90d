// The folder opening: the container parts at a line, what lies below slides down by the content's
// height, a tap on either part closes it, and the steps come in order.
#include "UI/FolderOpening.h"
#include "UI/View.h"
#include "UITest.h"

namespace {

class Folder : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        container = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
        above = std::make_shared<ui::View>(ui::Rect{10, 10, 300, 82});
        below = std::make_shared<ui::View>(ui::Rect{10, 92, 300, 82});
        content = std::make_shared<ui::View>(ui::Rect{11, 0, 298, 200});
        container->addSubview(above);
        container->addSubview(below);
        window->addSubview(container);
    }
    ui::FolderSteps recording() {
        ui::FolderSteps s;
        s.open = [this](double d) { steps.push_back("open " + std::to_string(int(d * 10))); };
        s.close = [this](double d) { steps.push_back("close " + std::to_string(int(d * 10))); };
        s.opened = [this] { steps.push_back("opened"); };
        s.closed = [this] { steps.push_back("closed"); };
        return s;
    }
    std::shared_ptr<ui::View> container, above, below, content;
    std::vector<std::string> steps;
};

TEST_F(Folder, OpensBetweenThePartsAndATapOnEitherPartClosesIt) {
    for (ui::Point tapAt : {ui::Point{160, 50}, ui::Point{160, 350}}) {
        steps.clear();
        ui::FolderOpening::openFolder(content, {40, 292}, *container, recording());
        EXPECT_EQ(steps, std::vector<std::string>{"open 3"});
        EXPECT_EQ(content->frame(), (ui::Rect{11, 92, 298, 200}));
        EXPECT_EQ(below->frame().origin.y, 292);  // the model at once; drawn sliding
        EXPECT_EQ(above->frame().origin.y, 10);
        fnd::Clock::advance(ui::FolderOpening::kDuration + 0.01);
        EXPECT_EQ(steps, (std::vector<std::string>{"open 3", "opened"}));
        // A tap in the gap is the content's; above or below it closes the folder.
        tap({160, 150});
        EXPECT_TRUE(ui::FolderOpening::isOpen(*container));
        tap(tapAt);
        EXPECT_EQ(below->frame().origin.y, 92);
        EXPECT_TRUE(content->superview());  // until the parts have closed over it
        fnd::Clock::advance(ui::FolderOpening::kDuration + 0.01);
        EXPECT_EQ(steps, (std::vector<std::string>{"open 3", "opened", "close 3", "closed"}));
        EXPECT_FALSE(content->superview());
        EXPECT_FALSE(ui::FolderOpening::isOpen(*container));
        EXPECT_EQ(container->subviews().size(), 2u);
    }
}

// A folder opened again while the last one is still closing is not taken down when that closing
// animation ends, and a folder closed before it has opened never reports opened.
TEST_F(Folder, ALateEndOfAnEarlierFolderLeavesTheNewOneAlone) {
    ui::FolderOpening::openFolder(content, {40, 292}, *container, recording());
    ui::FolderOpening::closeFolder(*container);
    ui::FolderOpening::openFolder(content, {40, 292}, *container, recording());
    fnd::Clock::advance(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"open 3", "close 3", "closed", "open 3", "opened"}));
    EXPECT_TRUE(ui::FolderOpening::isOpen(*container));
    EXPECT_EQ(content->superview(), container.get());
    EXPECT_EQ(below->frame().origin.y, 292);
    ui::FolderOpening::closeFolder(*container);
    fnd::Clock::advance(1);
    EXPECT_EQ(below->frame().origin.y, 92);
}

}  // namespace

#include "KitTest.h"
#include "TrelvaneWorks/NavigationController.h"
#include "TrelvaneWorks/RZCustomTableViewController.h"
#include "TrelvaneWorks/RZCustomViewController.h"
#include "TrelvaneWorks/RZEditableViewController.h"
#include "TrelvaneWorks/UIColor+Custom.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"

namespace {

class Controllers : public KitTest {
protected:
    void TearDown() override {
        ui::setRootViewController(*window, nullptr);
        KitTest::TearDown();
    }
};

struct EditViews : RZEditableViewControllerDelegate {
    std::shared_ptr<ui::View> view = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 100));
    bool answersEnds = true;
    int offered = 0, appeared = 0, disappeared = 0;
    std::optional<std::shared_ptr<ui::View>> editView() override {
        ++offered;
        return view;
    }
    bool respondsToEditViewDidAppear() const override { return answersEnds; }
    void editViewDidAppear() override { ++appeared; }
    bool respondsToEditViewDidDisappear() const override { return answersEnds; }
    void editViewDidDisappear() override { ++disappeared; }
};

TEST_F(Controllers, EditableControllerSlidesTheDelegatesViewInAndOut) {
    auto vc = std::make_shared<RZEditableViewController>();
    ui::setRootViewController(*window, vc);
    const double h = vc->view()->frame().height();
    auto edits = std::make_shared<EditViews>();
    vc->setEditableViewControllerDelegate(edits);

    vc->setEditing(false, true);  // the current state: nothing, and no delegate call
    EXPECT_EQ(edits->offered, 0);

    vc->editButtonTapped();
    EXPECT_TRUE(vc->isEditing());
    EXPECT_EQ(vc->rightLabel()->text(), "完成");
    EXPECT_EQ(edits->view->frame(), ui::Rect(0, h - 100, 320, 100));
    EXPECT_EQ(vc->editButton()->center(), (ui::Point{275, 295}));
    EXPECT_EQ(vc->view()->subviews().back(), vc->editButton());
    EXPECT_EQ(edits->appeared, 0);
    advance(0.4);
    EXPECT_EQ(edits->appeared, 1);

    vc->setEditing(false);
    EXPECT_EQ(vc->rightLabel()->text(), "编辑");
    EXPECT_EQ(edits->view->frame().y(), h);
    EXPECT_EQ(edits->view->superview(), vc->view().get());  // it stays, below the edge
    EXPECT_EQ(vc->editButton()->center(), (ui::Point{275, 395}));
    advance(0.4);
    EXPECT_EQ(edits->disappeared, 1);

    // The same view again is not added again: a view laid over it stays on top.
    auto cover = std::make_shared<ui::View>();
    vc->view()->addSubview(cover);
    edits->answersEnds = false;
    vc->setEditing(true, false);
    EXPECT_EQ(vc->view()->subviews().back(), cover);
    EXPECT_EQ(edits->view->frame().y(), h - 100);
    advance(0.4);
    EXPECT_EQ(edits->appeared, 1);
}

TEST_F(Controllers, EditableControllerWithoutDelegateOnlySwitchesItsButton) {
    auto vc = std::make_shared<RZEditableViewController>();
    ui::setRootViewController(*window, vc);
    const auto before = vc->view()->subviews().size();
    vc->setEditing(true, true);
    EXPECT_EQ(vc->rightLabel()->text(), "完成");
    EXPECT_EQ(vc->editButton()->currentBackgroundImage()->name(), "complete_mode_button.png");
    EXPECT_EQ(vc->view()->subviews().size(), before);
    EXPECT_EQ(vc->editButton()->center(), (ui::Point{275, 395}));
    vc->setEditing(false, true);
    EXPECT_EQ(vc->editButton()->currentBackgroundImage()->name(), "edit_mode_button.png");
}

TEST_F(Controllers, TableControllerShowsAnEmptyTableUnderTheBar) {
    auto vc = std::make_shared<RZCustomTableViewController>(ui::TableViewStyle::Grouped);
    ui::setRootViewController(*window, vc);
    ui::TableView& table = *vc->tableView();
    EXPECT_EQ(table.frame(), ui::Rect(0, 10, 320, vc->view()->frame().height() - 64));
    EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
    table.reloadData();
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    auto cell = vc->cellForRowAtIndexPath(table, {0, 0});
    EXPECT_EQ(cell->reuseIdentifier(), "Identifier");
}

TEST_F(Controllers, CustomViewControllerHidesTheBarAndPopsFromItsLeftButton) {
    auto nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*window, nav);
    auto vc = std::make_shared<RZCustomViewController>();
    vc->setTitle("Yellow pages");
    nav->pushViewController(vc, false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(vc->titleLabel()->text(), "Yellow pages");
    EXPECT_EQ(vc->topBar()->backgroundColor(), customTopBarColor());
    EXPECT_EQ(vc->view()->subviews().back(), vc->topBar());
    vc->leftButtonTapped();
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace

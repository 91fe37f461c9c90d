#pragma once
// Drives the entry form's category drop-down: opens it over the form (moving the form's category
// field into it, so that it stays in sight above the dimmed area), lists every category with its
// icon, reports a choice to the form and closes.
#include <memory>
#include <string>
#include <vector>

#include "Store/ManagedObject.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class LabelBtnTextField;
class ShowListView;

// What the drop-down asks of the form that owns it.
class ShowListOwner {
public:
    virtual ~ShowListOwner() = default;
    virtual std::shared_ptr<LabelBtnTextField> getlblBtnTextTitleContent() = 0;
    // Puts the category field back into the form.
    virtual void addlblBtnTextTitle(const std::shared_ptr<LabelBtnTextField>& field) = 0;
    // The field's arrow: open or closed.
    virtual void setCategoryTitleContent(bool open) = 0;
    virtual void setlblBtnTextTitle(const std::string& iconName, const std::string& categoryName,
                                    const std::shared_ptr<LabelBtnTextField>& field) = 0;
    virtual void setChooseListMenuRow(int row, int lastRow) = 0;
    // The view the drop-down is laid over.
    virtual std::shared_ptr<ui::View> listMenuHostView() = 0;
};

class ShowListViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "ListMenuIdentifier";
    static constexpr int kIconTag = 1000;
    static constexpr int kNameTag = 2000;
    // Behind the chosen row.
    static inline const ui::Color kChosenRowColor = ui::Color::rgb255(4, 104, 184);

    // `owner` outlives the drop-down (it owns it).
    ShowListViewController(int menuType, ShowListOwner* owner, const ui::Rect& frame);
    std::string className() const override { return "ShowListViewController"; }
    void loadView() override;

    ShowListView& listMenu();
    int lastSelectRow() const { return lastSelectRow_; }
    void setLastSelectRow(int row) { lastSelectRow_ = row; }
    bool isOpen() const;

    void showListMenu(int type, bool animation);
    void dismissListVc();

    int numberOfRowsInSection(ui::TableView&, int) override { return int(arrCategoryInfo_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    std::vector<store::ObjectPtr> arrCategoryInfo_;
    int lastSelectRow_ = -1;
    int menuType_;
    ShowListOwner* owner_;
    ui::Rect frame_;
    std::shared_ptr<ShowListView> listMenu_;
    std::shared_ptr<LabelBtnTextField> lblbtnText_;
};

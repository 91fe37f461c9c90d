#pragma once
// The daily list's pager: one card a page, paged sideways in a table turned on its side; it tells
// its delegate which card came into view, and a tapped card opens that application's details.
#include <memory>
#include <vector>

#include "AppAdvisor/AppInfoList.h"
#include "AppAdvisor/TBInterface.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class DelayAppTabView;
class DelayAppContentCell;

class XMDelayAppTableDelegate {
public:
    virtual ~XMDelayAppTableDelegate() = default;
    virtual void delayViewDisplayContentCell(DelayAppTabView& pager, DelayAppContentCell& cell) = 0;
    // The screen whose navigation controller shows the details.
    virtual ui::ViewController* detailsOpener() = 0;
};

class DelayAppTabView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kCardWidth = 320;

    explicit DelayAppTabView(const ui::Rect& frame);
    ~DelayAppTabView() override;
    std::string className() const override { return "DelayAppTabView"; }

    // The whole daily list; the screen reads and replaces its contents.
    Records<AppInfoList>& listData() { return listData_; }
    ui::TableView& appTabView() const { return *appTabView_; }
    void setDelegate(XMDelayAppTableDelegate* d) { delegate_ = d; }  // not owned
    int curpage() const { return curpage_; }
    void reloadData();
    // Pages to the card of that list index.
    void scrollToCard(std::size_t index, bool animated);

    void layoutSubviews() override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kCardWidth; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

private:
    Records<AppInfoList> listData_;
    int curpage_ = -1;
    std::shared_ptr<ui::TableView> appTabView_;
    XMDelayAppTableDelegate* delegate_ = nullptr;
};

#pragma once
// The pull-to-refresh header of a table: it lies above the table's content; pulled down far enough
// and let go, it asks its delegate to reload and shows that it is loading until told it is done.
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Value.h"
#include "UI/View.h"

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui
class RefreshTableHeaderView;

class RefreshTableHeaderDelegate {
public:
    virtual ~RefreshTableHeaderDelegate() = default;
    virtual void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView& header) = 0;
    virtual bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView& header) = 0;
    // Nothing: the header shows no update time.
    virtual std::optional<fnd::Date> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView&) { return std::nullopt; }
};

class RefreshTableHeaderView : public ui::View {
public:
    enum class State { Normal, Pulling, Loading };
    static constexpr double kTrigger = 65;   // how far past the top a pull must go
    static constexpr double kLoadingInset = 60;

    RefreshTableHeaderView(const ui::Rect& frame, const std::string& arrowImageName, const ui::Color& textColor);
    std::string className() const override { return "RefreshTableHeaderView"; }

    void setDelegate(RefreshTableHeaderDelegate* d) { delegate_ = d; }  // not owned
    State state() const { return state_; }
    void refreshLastUpdatedDate();
    // The table's scroll and end-of-drag events, passed on by its delegate.
    void refreshScrollViewDidScroll(ui::ScrollView& scrollView);
    void refreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
    // The load is over: the header closes.
    void refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);

    ui::Label& statusLabel() const { return *statusLabel_; }
    ui::Label& lastUpdatedLabel() const { return *lastUpdatedLabel_; }

private:
    void setState(State s);
    RefreshTableHeaderDelegate* delegate_ = nullptr;
    State state_ = State::Normal;
    std::shared_ptr<ui::Label> statusLabel_, lastUpdatedLabel_;
    std::shared_ptr<ui::ImageView> arrow_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

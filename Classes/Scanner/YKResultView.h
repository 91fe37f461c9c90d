#pragma once
// The result card: an icon, a title and a subtitle over the scanned text. Its types share their
// numbers with the URL check's verdicts: 1 plain text, 3 safe site, 4 dangerous site, 6 no
// network, 7 check failed, 8 connection failed, 9 checking (the icon turns).
#include <memory>
#include <string>

#include "UI/View.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class Label;
class ScrollView;
}  // namespace ui
class YKClipLabel;

class YKResultView : public ui::View {
public:
    enum Type { Text = 1, Safe = 3, Dangerous = 4, NoNetwork = 6, CheckFailed = 7, ConnectionFailed = 8, Checking = 9 };

    explicit YKResultView(const ui::Rect& frame);
    ~YKResultView() override;
    std::string className() const override { return "YKResultView"; }

    void setResultViewContent(int type, const std::string& result);
    // One step of the checking icon's turn: 60 degrees more.
    void updateSpinner();
    // True shows the lower panel with the scanned text.
    void hideContent(bool show);
    // The card's height for its text: 300 points, taller for a longer text, at most `room`.
    double fittingHeight(double room) const;

    ui::View& mainContentView() const { return *mainContentView_; }
    ui::ImageView& iconImagView() const { return *iconImagView_; }
    double degrees() const { return degrees_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::Label& subTitleLabel() const { return *subTitleLabel_; }
    ui::View& subContentView() const { return *subContentView_; }
    ui::Label& textIntroLabel() const { return *textIntroLabel_; }
    ui::ScrollView& textContentScroll() const { return *textContentScroll_; }
    YKClipLabel& textContentLabel() const { return *textContentLabel_; }
    bool spinning() const { return timer_ != nullptr; }

private:
    void setTexts(const char* icon, const std::string& titleKey, const std::string& subtitleKey);
    void stopSpinner();
    void flipToSafe(const std::string& result);
    void setContentText(const std::string& text);

    std::shared_ptr<ui::View> mainContentView_;
    std::shared_ptr<ui::ImageView> iconImagView_;
    double degrees_ = 0;
    std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_;
    std::shared_ptr<ui::View> subContentView_, lineView_;
    std::shared_ptr<ui::Label> textIntroLabel_;
    std::shared_ptr<ui::ScrollView> textContentScroll_;
    std::shared_ptr<YKClipLabel> textContentLabel_;
    std::shared_ptr<fnd::Timer> timer_;
};

#pragma once
// The score board laid over the game at its end: the total as three digits, the memory, health,
// security and motion scores, a verdict with its picture, and buttons to share the score, read
// tips for a higher one, browse the winning records (only when there are some) and close.
#include <memory>

#include "UI/View.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class Image;
class ImageView;
class Label;
}  // namespace ui
class BBScoreBulletin;

class BBScoreBulletinDelegate {
public:
    virtual ~BBScoreBulletinDelegate() = default;
    // 0 close, 1 share, 2 tips, 3 winning records.
    virtual void bounceBallScoreBulletin(BBScoreBulletin&, int buttonIndex) { (void)buttonIndex; }
};

class BBScoreBulletin : public ui::View {
public:
    enum Button { kClose = 0, kShare = 1, kTips = 2, kRecords = 3 };

    explicit BBScoreBulletin(const ui::Rect& frame);
    std::string className() const override { return "BBScoreBulletin"; }

    BBScoreBulletinDelegate* delegate() const { return delegate_; }
    void setDelegate(BBScoreBulletinDelegate* d) { delegate_ = d; }  // not owned

    int intTotalScore() const { return intTotalScore_; }
    // The hundreds (the whole count of them, 10 for 1003), tens and units digits.
    void setIntTotalScore(int score);
    void setImgResult(std::shared_ptr<const ui::Image> image);
    void setBInfoShown(bool shown);

    void btnCancelTapped();
    void btnShareTapped();
    void btnInfoToGetHigherScore();
    void btnWinningRecord();

    ui::Label& lblMemoryScore() const { return *lblMemoryScore_; }
    ui::Label& lblHealthScore() const { return *lblHealthScore_; }
    ui::Label& lblSecurityScore() const { return *lblSecurityScore_; }
    ui::Label& lblMotionScore() const { return *lblMotionScore_; }
    ui::Label& lblResult() const { return *lblResult_; }
    ui::Label& digit(int place) const;  // 0 hundreds, 1 tens, 2 units
    ui::ImageView& imgvResult() const { return *imgvResult_; }
    ui::Button& recordsButton() const { return *btnWinningRecord_; }
    bool isSpinning() const;

    void layoutSubviews() override;

private:
    void tell(int index);

    BBScoreBulletinDelegate* delegate_ = nullptr;
    int intTotalScore_ = 0;
    std::shared_ptr<ui::ImageView> imgvBulletin_, imgvResult_;
    std::shared_ptr<ui::Label> digits_[3];
    std::shared_ptr<ui::Label> lblMemoryScore_, lblHealthScore_, lblSecurityScore_, lblMotionScore_, lblResult_;
    std::shared_ptr<ui::Button> btnShare_, btnCancel_, btnWinningRecord_, btnTips_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
};

#pragma once
// A poster for a companion application that is not installed: "关闭" shrinks it into an icon that
// jumps to the lower-right corner; "立即启用" opens the application's store page.
#include <memory>
#include <string>

#include "UI/Animation.h"
#include "UI/View.h"

namespace ui {
class Button;
class Image;
class ImageView;
}  // namespace ui
namespace fnd {
class Timer;
}

class ProductRecommendView;

class ProductRecommendDelegate {
public:
    virtual ~ProductRecommendDelegate() = default;
    virtual void productRecommendCompleteAnimation(ProductRecommendView&) {}
    // Whether the delegate answers productRecommend:iconTapped:.
    virtual bool respondsToIconTapped() const { return false; }
    virtual void productRecommendIconTapped(ProductRecommendView&, ui::Point iconCenter) { (void)iconCenter; }
};

class ProductRecommendView : public ui::View {
public:
    explicit ProductRecommendView(const ui::Rect& frame);
    ~ProductRecommendView() override;
    std::string className() const override { return "ProductRecommendView"; }

    void setPoster(std::shared_ptr<const ui::Image> poster);
    void setIcon(std::shared_ptr<const ui::Image> icon);
    const std::string& appId() const { return appId_; }
    void setAppId(const std::string& id) { appId_ = id; }
    void setDelegate(ProductRecommendDelegate* d) { delegate_ = d; }  // not owned

    void show(bool poster);
    void showFromPoint(ui::Point, bool) { show(true); }
    void changeShakeState();
    bool isShaking() const { return isShake_; }

    void doTapCancelButton();
    void doTapConfirmButton();
    void btnIconTapped();

    ui::View& posterPanel() const;
    ui::Button& cancelButton() const { return *btnCancel_; }
    ui::Button& confirmButton() const { return *btnConfirm_; }
    ui::Button& iconButton() const { return *btnIcon_; }
    // The resting corner of the icon in the container.
    ui::Point cornerPoint() const;

private:
    class JumpDelegate;
    void posterState();
    void iconState();
    void didAnimationStop();
    void animationJump();
    void jumpEnded();
    void wobble();

    std::shared_ptr<ui::View> vPoster_;
    std::shared_ptr<ui::ImageView> imgvProduct_;
    std::shared_ptr<ui::Button> btnCancel_, btnConfirm_, btnIcon_;
    std::string appId_;
    ProductRecommendDelegate* delegate_ = nullptr;
    bool isShake_ = false;
    bool wobbleRight_ = true;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<JumpDelegate> jumpDelegate_;
};

#pragma once
// A home tile: a translucent button that draws its icon, title, an optional figure with unit and
// caption, a short status text and a "new" badge, and that can slide a green bulletin down over
// itself or play the flip that precedes opening a module.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UI/Animation.h"
#include "UI/Button.h"

namespace fnd {
class Timer;
}

class MetroButton : public ui::Button {
public:
    explicit MetroButton(const ui::Rect& frame);
    ~MetroButton() override;
    std::string className() const override { return "MetroButton"; }
    // The title, the figure with its unit and caption when the tile shows one ("70% 剩余"), and the
    // brief text in its corner ("未开启"), as a reader of the tile would take them in.
    std::string displayText() const override;

    // 0 icon and title; 1 large figure; 2 very large figure with the unit beside it; 3 short text.
    int style() const { return style_; }
    void setStyle(int s) { style_ = s; }
    std::shared_ptr<const ui::Image> iconImage() const { return iconImage_; }
    void setIconImage(std::shared_ptr<const ui::Image> i) { iconImage_ = std::move(i); }
    const std::string& titleText() const { return titleText_; }
    void setTitleText(const std::string& t) { titleText_ = t; }
    const std::string& briefText() const { return briefText_; }
    void setBriefText(const std::string& t) { briefText_ = t; }
    const std::string& descText1() const { return descText1_; }
    void setDescText1(const std::string& t) { descText1_ = t; }
    const std::string& descText2() const { return descText2_; }
    void setDescText2(const std::string& t) { descText2_ = t; }
    const std::string& descText3() const { return descText3_; }
    void setDescText3(const std::string& t) { descText3_ = t; }
    // None: the figure, unit and caption stay white.
    const std::optional<ui::Color>& descColor() const { return descColor_; }
    void setDescColor(std::optional<ui::Color> c) { descColor_ = c; }
    const std::string& bulletinText() const { return bulletinText_; }
    void setBulletinText(const std::string& t) { bulletinText_ = t; }
    bool isNew() const { return isNew_; }
    void setIsNew(bool n);
    bool isBulletinCover() const { return isBulletinCover_; }
    void setIsBulletinCover(bool c) { isBulletinCover_ = c; }
    // Points from the top the bulletin has come down; negative while it is still above the tile.
    int bulletinOffset() const { return bulletinOffset_; }

    // Slides the bulletin with `text` down over the tile after `delay` seconds (nothing more when
    // it already covers the tile).
    void startSlideDonwBulletin(const std::string& text, double delay);
    // Plays the flip (1.15 s when asked for 0.1 s or less), then calls `action` with the tile.
    void flip(double duration, std::function<void(MetroButton&)> action);

    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    class FlipDelegate;
    void startShowBulletin(double interval);
    void slideDownTimer();
    void stopBulletinTimer();
    void drawBulletin(ui::Painter& painter);

    int style_ = 0;
    std::shared_ptr<const ui::Image> iconImage_;
    std::string titleText_, briefText_, descText1_, descText2_, descText3_, bulletinText_;
    std::optional<ui::Color> descColor_;
    bool isNew_ = false;
    bool isBulletinCover_ = false;
    std::shared_ptr<const ui::Image> bulletinImage_;
    int bulletinOffset_ = 0;
    std::shared_ptr<fnd::Timer> bulletinTimer_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<FlipDelegate> flipDelegate_;
};

#pragma once
// The vault list's row with a check box: the box shows in edit mode, the tick while the row is
// ticked; outside edit mode the row has a disclosure indicator. The note row adds an icon, the
// title and the date.
#include <memory>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class SafeBoxCheckListCell : public ui::TableViewCell {
public:
    SafeBoxCheckListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "SafeBoxCheckListCell"; }

    void setCheckUpPosition(ui::Point origin);
    bool isCheckUp() const { return isCheckUp_; }
    void setIsCheckUp(bool on) { setCheckUp(on, false); }
    void setCheckUp(bool on, bool animated);
    void setEditing(bool editing, bool animated) override;

    ui::ImageView& imgvCheckup() const { return *imgvCheckup_; }
    ui::ImageView& imgvUnCheckup() const { return *imgvunCheckup_; }

private:
    std::shared_ptr<ui::ImageView> imgvunCheckup_, imgvCheckup_;
    bool isCheckUp_ = false;
};

class SafeBoxNoteListCell : public SafeBoxCheckListCell {
public:
    SafeBoxNoteListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "SafeBoxNoteListCell"; }

    ui::ImageView& imgvIcon() const { return *imgvIcon_; }
    ui::Label& lblNoteTitle() const { return *lblNoteTitle_; }
    ui::Label& lblTime() const { return *lblTime_; }

private:
    std::shared_ptr<ui::ImageView> imgvIcon_;
    std::shared_ptr<ui::Label> lblNoteTitle_, lblTime_;
};

namespace ui {
class Button;
class Slider;
}  // namespace ui
class SafeBoxAudioListCell;

class SafeBoxAudioListCellDelegate {
public:
    virtual ~SafeBoxAudioListCellDelegate() = default;
    virtual void safeBoxAudioListCellSliderValueTouchDown(SafeBoxAudioListCell&, ui::Slider&) = 0;
    virtual void safeBoxAudioListCellSliderValueChange(SafeBoxAudioListCell&, ui::Slider&) = 0;
    virtual void safeBoxAudioListCellSliderValueTouchedUpInside(SafeBoxAudioListCell&, ui::Slider&) = 0;
};

// A recording's row: play picture, title, date and length; while it plays, a position slider with
// the elapsed and the remaining time.
class SafeBoxAudioListCell : public SafeBoxCheckListCell {
public:
    SafeBoxAudioListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "SafeBoxAudioListCell"; }
    void setEditing(bool editing, bool animated) override;

    ui::Button& btnPlay() const { return *btnPlay_; }
    ui::Slider& customSlider() const { return *customSlider_; }
    ui::Label& lblAudioTitle() const { return *lblAudioTitle_; }
    ui::Label& lblDuration() const { return *lblDuration_; }
    ui::Label& lblTime() const { return *lblTime_; }
    ui::Label& lblLapse() const { return *lblLapse_; }
    void setDelegate(SafeBoxAudioListCellDelegate* d) { delegate_ = d; }

    void startPlayWithMaxValue(double max);
    void updateSliderWithMaxValue(double max, double current);
    void stopPlay();

private:
    std::shared_ptr<ui::Button> btnPlay_;
    std::shared_ptr<ui::Slider> customSlider_;
    std::shared_ptr<ui::Label> lblAudioTitle_, lblDuration_, lblTime_, lblLapse_;
    SafeBoxAudioListCellDelegate* delegate_ = nullptr;
};

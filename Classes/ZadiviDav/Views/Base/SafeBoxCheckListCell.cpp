/*
 * Builds the vault's list rows and switches them between normal and edit mode. The base cell owns
 * a box image with the tick as its subview: the box's alpha follows edit mode, while the tick's
 * hidden flag follows isCheckUp_. The note and audio cells add their own content on top, and the
 * audio cell extends setEditing to move its duration label. Its slider passes touches and value
 * changes to the delegate, while whoever plays the recording drives it through the start, update
 * and stop methods.
 */
#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Slider.h"

namespace {
constexpr double kCheckAnimation = 0.25;

// Common look of the rows' labels: bold, and clear behind so the selected background shows
// through.
std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double size, const ui::Color& color) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::boldSystemFontOfSize(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}
}  // namespace

SafeBoxCheckListCell::SafeBoxCheckListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    imgvunCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(286, 20, 19, 19));
    imgvunCheckup_->setImage(ui::Image::imageNamed("checkupunselected.png"));
    // Transparent until edit mode. The tick is a subview, so this alpha hides it as well, whatever
    // its own hidden flag says.
    imgvunCheckup_->setAlpha(0);
    // Placed in the box's coordinates, so it moves along when the box is moved.
    imgvCheckup_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 19, 19));
    imgvCheckup_->setImage(ui::Image::imageNamed("checkupselected.png"));
    imgvCheckup_->setHidden(true);
    imgvunCheckup_->addSubview(imgvCheckup_);
    contentView().addSubview(imgvunCheckup_);
    auto selected = std::make_shared<ui::ImageView>(bounds());
    selected->setImage(kit::stretchable(ui::Image::imageNamed("note_cell_selected.png"), 10, 20));
    setSelectedBackgroundView(selected);
}

// Moves the box but keeps its size; the tick inside follows.
void SafeBoxCheckListCell::setCheckUpPosition(ui::Point origin) {
    const ui::Rect f = imgvunCheckup_->frame();
    imgvunCheckup_->setFrame(ui::Rect(origin.x, origin.y, f.width(), f.height()));
}

void SafeBoxCheckListCell::setCheckUp(bool on, bool animated) {
    // The state changes at once, even when the picture is animated, so isCheckUp() is right
    // straight after the call.
    isCheckUp_ = on;
    if (animated)
        ui::View::animate(kCheckAnimation, [this, on] { imgvCheckup_->setHidden(!on); });
    else
        imgvCheckup_->setHidden(!on);
}

// A swipe deletion keeps the standard behaviour; the list's own edit mode shows the box instead of
// indenting the row.
void SafeBoxCheckListCell::setEditing(bool editing, bool animated) {
    // The style separates the two cases: Delete goes to the standard cell and touches neither box,
    // tick nor accessory.
    if (editingStyle() == ui::TableViewCellEditingStyle::Delete) {
        ui::TableViewCell::setEditing(editing, animated);
        return;
    }
    if (!editing) {
        // Leaving edit mode drops the tick and its state together, so the next edit session starts
        // unticked and a reused row carries no old tick.
        imgvCheckup_->setHidden(true);
        isCheckUp_ = false;
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        // The disclosure indicator gives up the right edge, where the box appears by default.
        setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    const double alpha = editing ? 1 : 0;
    // Only the box's fade is animated; the tick and accessory changes above are requested without
    // animation.
    if (animated)
        ui::View::animate(kCheckAnimation, [this, alpha] { imgvunCheckup_->setAlpha(alpha); });
    else
        imgvunCheckup_->setAlpha(alpha);
}

SafeBoxNoteListCell::SafeBoxNoteListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : SafeBoxCheckListCell(style, reuseIdentifier) {
    lblNoteTitle_ = rowLabel(ui::Rect(62, 7, 215, 18), 16, ui::Color::black());
    imgvIcon_ = std::make_shared<ui::ImageView>(ui::Rect(24, 16, 17, 19));
    imgvIcon_->setImage(ui::Image::imageNamed("note_cell_icon.png"));
    lblTime_ = rowLabel(ui::Rect(62, 28, 215, 15), 13, ui::Color::white(111 / 255.0));  // a grey, darkened to read at 4.5:1
    lblNoteTitle_->setShowsUserData(true);
    contentView().addSubview(lblNoteTitle_);
    contentView().addSubview(imgvIcon_);
    contentView().addSubview(lblTime_);
    // A one-point separator at y 50, the bottom of a row 51 points high. It belongs to the cell
    // itself, not to the content view.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 50, 320, 1));
    line->setBackgroundColor(ui::Color::white(192 / 255.0));
    addSubview(line);
}

SafeBoxAudioListCell::SafeBoxAudioListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : SafeBoxCheckListCell(style, reuseIdentifier) {
    const ui::Color grey = ui::Color::white(111 / 255.0);  // a grey, darkened to read at 4.5:1
    btnPlay_ = std::make_shared<ui::Button>(ui::Rect(23, 20, 20, 20));
    // The button serves as a picture only; touches on it fall through to the row.
    btnPlay_->setUserInteractionEnabled(false);
    customSlider_ = std::make_shared<ui::Slider>(ui::Rect(10, 31, 200, 7));
    customSlider_->thumbImage = ui::Image::imageNamed("audio_slider_thumb.png");
    customSlider_->minimumTrackImage = kit::stretchable(ui::Image::imageNamed("audio_slider_min.png"), 20, 0);
    customSlider_->setMinimumValue(0);
    customSlider_->setHidden(true);
    // These handlers look at delegate_ when the event fires, so it may be set after construction,
    // changed, or left null.
    customSlider_->addTarget(this, [this] { if (delegate_) delegate_->safeBoxAudioListCellSliderValueChange(*this, *customSlider_); },
                             ui::ControlEventValueChanged);
    customSlider_->addTarget(this, [this] { if (delegate_) delegate_->safeBoxAudioListCellSliderValueTouchDown(*this, *customSlider_); },
                             ui::ControlEventTouchDown);
    // Both endings are covered, so the delegate learns that a drag is over even when the finger
    // lifts off the slider.
    customSlider_->addTarget(
        this, [this] { if (delegate_) delegate_->safeBoxAudioListCellSliderValueTouchedUpInside(*this, *customSlider_); },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    lblAudioTitle_ = rowLabel(ui::Rect(62, 10, 162, 18), 16, ui::Color::black());
    lblAudioTitle_->setShowsUserData(true);
    // Created with zero width at x 287, the label's right edge outside edit mode. Once it has a
    // width, setEditing places it by that edge.
    lblDuration_ = rowLabel(ui::Rect(287, 10, 0, 15), 13, grey);
    lblTime_ = rowLabel(ui::Rect(62, 34, 65, 15), 13, grey);
    lblLapse_ = rowLabel(ui::Rect(62, 36, 0, 15), 13, grey);
    for (auto v : {std::static_pointer_cast<ui::View>(btnPlay_), std::static_pointer_cast<ui::View>(customSlider_),
                   std::static_pointer_cast<ui::View>(lblAudioTitle_), std::static_pointer_cast<ui::View>(lblDuration_),
                   std::static_pointer_cast<ui::View>(lblTime_), std::static_pointer_cast<ui::View>(lblLapse_)})
        contentView().addSubview(v);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 59, 320, 1));
    line->setBackgroundColor(ui::Color::white(192 / 255.0));
    addSubview(line);
}

// The base class handles the box and the accessory first. The label then moves only for style
// None, the list's own edit mode, so a swipe deletion leaves it in place.
void SafeBoxAudioListCell::setEditing(bool editing, bool animated) {
    SafeBoxCheckListCell::setEditing(editing, animated);
    if (editingStyle() != ui::TableViewCellEditingStyle::None) return;
    const ui::Rect f = lblDuration_->frame();
    // Keeps the label right-aligned, at 287 normally and 277 while editing, which clears the box
    // at 286. With a width of 30, x goes from 257 to 247.
    const ui::Rect to(( editing ? 277 : 287) - f.width(), f.y(), f.width(), f.height());
    if (animated)
        ui::View::animate(kCheckAnimation, [this, to] { lblDuration_->setFrame(to); });
    else
        lblDuration_->setFrame(to);
}

// Starts from position 0; the update below also reveals the slider.
void SafeBoxAudioListCell::startPlayWithMaxValue(double max) { updateSliderWithMaxValue(max, 0); }

void SafeBoxAudioListCell::updateSliderWithMaxValue(double max, double current) {
    // The range is set before the value, so that current is placed against the new maximum and not
    // the one of an earlier recording.
    customSlider_->setMinimumValue(0);
    customSlider_->setMaximumValue(max);
    customSlider_->setValue(current);
    customSlider_->setHidden(false);
}

void SafeBoxAudioListCell::stopPlay() {
    // Hidden first, so the jump back to 0 is not seen.
    customSlider_->setHidden(true);
    customSlider_->setValue(0);
}

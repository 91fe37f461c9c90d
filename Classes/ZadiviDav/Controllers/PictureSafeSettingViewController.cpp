/*
 * Shows the vault's settings as a table of three sections and writes the user's choices through
 * vaultData(). viewDidLoad puts a ZadiviDavSettingView in place, connects its table and switches,
 * and parks a picker below the visible area. A tap on a row arrives in didSelectRowAtIndexPath,
 * which pushes another screen, flips the file order or slides the picker up. Cells read the stored
 * values when they are built, so a change is shown by storing it first and then reloading or
 * relabelling the row.
 */
#include "ZadiviDav/Controllers/PictureSafeSettingViewController.h"

#include <algorithm>
#include <cmath>

#include "AppShell/SBSwitch.h"
#include "Foundation/Bundle.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableViewCell.h"
#include "ZadiviDav/Controllers/SBLoginViewController.h"
#include "ZadiviDav/Controllers/SBSafeQuestionController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Settings/ZadiviDavSettingView.h"

namespace {
using namespace vaultscreens;

constexpr double kPickerHeight = 216;
constexpr double kAnimation = 0.3;
// Matched by position with autoLockTimes(): "4 minutes" is entry 4, and so is 240. An option
// added, moved or removed in one list needs the same change in the other, or the label shown would
// differ from the time stored.
const char* const kAutoLockTexts[] = {"60 seconds", "90 seconds", "120 seconds", "3 minutes", "4 minutes", "Never"};

// Shared by the confirmation alert and the note in the table. The 10 in the text has to agree with
// the limit that alertViewClickedButtonAtIndex stores.
std::string lockoutText() {
    return text("If you enter zadividav with the wrong password over 10 times,") + "\n" +
           text(" you can not access the protected data in 24 hours.");
}
// Reads the stored flag, so after a change it has to be called once the new value is written.
std::string orderText() { return text(vaultData().isSortedByAscending() ? "Time Ascending" : "Time Descending"); }
}  // namespace

const std::vector<int>& PictureSafeSettingViewController::autoLockTimes() {
    static const std::vector<int> times = {60, 90, 120, 180, 240, 0};
    return times;
}

int PictureSafeSettingViewController::rowOfAutoLockTime(double seconds) {
    const auto& t = autoLockTimes();
    // Half a second of tolerance avoids an exact comparison of doubles: 180 gives row 3 and 0
    // gives row 5, while 75 is near no entry and falls through to row 0.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (std::fabs(seconds - t[i]) < 0.5) return int(i);
    return 0;
}

// The views are held by shared pointers and may outlive this object, so their raw delegate and
// data source pointers are cleared first. The null checks cover a controller whose viewDidLoad
// never ran.
PictureSafeSettingViewController::~PictureSafeSettingViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (alertAntiVoilence_) alertAntiVoilence_->setDelegate(nullptr);
    if (pickerView_) {
        pickerView_->setDelegate(nullptr);
        pickerView_->setDataSource(nullptr);
    }
    if (settingView_) {
        settingView_->tableView().setDelegate(nullptr);
        settingView_->tableView().setDataSource(nullptr);
    }
}

void PictureSafeSettingViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    settingView_ = std::make_shared<ZadiviDavSettingView>(ui::Rect(0, 0, 320, 460));
    // The frame is taken from the present view, so this has to come before setView replaces it.
    settingView_->setFrame(view()->bounds());
    setView(settingView_);
    settingView_->setUpTitle(text("Setting"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    settingView_->setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    ui::TableView& table = settingView_->tableView();
    table.setDelegate(this);
    table.setDataSource(this);
    table.separatorStyle = ui::TableViewCellSeparatorStyle::None;

    // This handler asks for confirmation, while the two below store the switch's state straight
    // away.
    settingView_->swAntiViolence().addTarget(this, [this] { confirmOpenAnti(); }, ui::ControlEventValueChanged);
    settingView_->swJoinUserExperience().addTarget(
        this, [this] { vaultData().setUserExperienceImprovement(settingView_->swJoinUserExperience().isOn()); },
        ui::ControlEventValueChanged);
    settingView_->swSoundEffect().addTarget(
        this, [this] { vaultData().setOpenSoundStatus(settingView_->swSoundEffect().isOn()); }, ui::ControlEventValueChanged);
    // The lockout counts as on when the stored limit of wrong tries is not 0.
    settingView_->swAntiViolence().setOn(vaultData().getMaxWrongLoginPasswordTimes() != 0);
    settingView_->swJoinUserExperience().setOn(vaultData().getUserExperienceImprovement());

    // cellForRowAtIndexPath indexes this array without a check, so it has to be filled before the
    // table builds the auto-lock row.
    for (const char* t : kAutoLockTexts) pickerArray_.push_back(text(t));
    const double h = view()->bounds().height();
    // Starts at y = h, just out of sight below the view; showPickerView moves it up by its own
    // height.
    pickerView_ = std::make_shared<ui::PickerView>(ui::Rect(0, h, 320, kPickerHeight));
    pickerView_->showsSelectionIndicator = true;
    pickerView_->setDataSource(this);
    pickerView_->setDelegate(this);
    settingView_->addSubview(pickerView_);
    // Covers what the open picker leaves free: in a view 460 high it reaches from 0 to 244. A tap
    // there closes the picker instead of reaching the table.
    dismissPicker_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    dismissPicker_->setFrame(ui::Rect(0, 0, 320, h - kPickerHeight));
    dismissPicker_->setHidden(true);
    dismissPicker_->addTarget(this, [this] { hidePickerView(0); }, ui::ControlEventTouchUpInside);
    settingView_->addSubview(dismissPicker_);
}

void PictureSafeSettingViewController::changePassWord() {
    // Nothing happens unless isAudioFormat holds for 2 or 1.
    if (!vaultData().isAudioFormat(2) && !vaultData().isAudioFormat(1)) return;
    if (!navigationController()) return;
    // The login screen asks for the present password, then opens the registration of a new one.
    auto login = std::make_shared<SBLoginViewController>();
    login->setLoginType(1);
    navigationController()->pushViewController(login, true);
}

void PictureSafeSettingViewController::showPickerView(int show) {
    const double h = view()->bounds().height();
    if (show == 1) {
        // The wheel is set to the stored time without animation before it slides in, so it comes
        // up already showing the current choice.
        pickerView_->selectRow(rowOfAutoLockTime(vaultData().getAutoLockTime()), 0, false);
        ui::View::animate(kAnimation, [this, h] { pickerView_->setFrame(ui::Rect(0, h - kPickerHeight, 320, kPickerHeight)); });
    }
    dismissPicker_->setHidden(false);
}

// Closing neither confirms nor cancels a choice, since didSelectRow has already stored it. Hiding
// the button gives the table its taps back.
void PictureSafeSettingViewController::hidePickerView(int) {
    const double h = view()->bounds().height();
    ui::View::animate(kAnimation, [this, h] { pickerView_->setFrame(ui::Rect(0, h, 320, kPickerHeight)); });
    dismissPicker_->setHidden(true);
}

std::optional<std::string> PictureSafeSettingViewController::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || row >= int(pickerArray_.size())) return std::nullopt;
    return pickerArray_[std::size_t(row)];
}

void PictureSafeSettingViewController::didSelectRow(ui::PickerView&, int row, int) {
    // Checked against the times because the row indexes them: row 2 stores 120, row 5 stores 0,
    // and a row outside the list leaves the stored time alone.
    if (row < 0 || row >= int(autoLockTimes().size())) return;
    vaultData().setAutoLockTime(autoLockTimes()[std::size_t(row)]);
    // The new time applies at once.
    stopAutoLock();
    startAutoLock();
    // Rebuilds the auto-lock row with its new text. The lockout switch in the same section keeps
    // its state, because settingView_ owns it and the new cell just takes it in.
    settingView_->tableView().reloadSections({1}, ui::TableViewRowAnimation::None);
}

// Turning the switch off is stored at once. Turning it on opens the alert and leaves the stored
// limit as it was until alertViewClickedButtonAtIndex gets the answer.
void PictureSafeSettingViewController::confirmOpenAnti() {
    if (settingView_->swAntiViolence().isOn()) {
        if (!alertAntiVoilence_) {
            // Made on first use, then shown again. The handler relies on OK having index 0, so the
            // order of the buttons matters.
            alertAntiVoilence_ = std::make_shared<ui::AlertView>(text("Anti-violence crack protection"), lockoutText(), this,
                                                                 text("OK"), std::vector<std::string>{text("Cancel")});
            alertAntiVoilence_->setTag(kAntiViolenceAlertTag);
        }
        alertAntiVoilence_->show();
    } else {
        vaultData().updateMaxWrongLoginPasswordTimes(0);
        vaultData().setIsAntiViolence(false);
    }
}

void PictureSafeSettingViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() != kAntiViolenceAlertTag) return;
    if (buttonIndex == 0) {
        // The limit and the flag are written as a pair, here and in confirmOpenAnti. viewDidLoad
        // sets the switch from the limit alone, so the two have to stay in step.
        vaultData().updateMaxWrongLoginPasswordTimes(10);
        vaultData().setIsAntiViolence(true);
    } else {
        vaultData().updateMaxWrongLoginPasswordTimes(0);
        vaultData().setIsAntiViolence(false);
        // The switch already moved to on when the user touched it, so a refusal has to move it
        // back.
        settingView_->swAntiViolence().setOn(false, true);
    }
}

std::optional<std::string> PictureSafeSettingViewController::titleForHeaderInSection(ui::TableView&, int section) {
    static const char* const headers[] = {"Change password", "safty setting", "Order"};
    // The bound follows the length of headers and the 3 returned by numberOfSectionsInTableView; a
    // further section needs all of them changed.
    if (section < 0 || section > 2) return std::nullopt;
    return text(headers[section]);
}

std::optional<double> PictureSafeSettingViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    // The lockout row is taller because a note stands under its title. cellForRowAtIndexPath puts
    // the separator 2 points above the lower edge, at 76 of 78 or 42 of 44, so the heights have to
    // change in both places.
    return ip.section == 1 && ip.row == 1 ? 78 : 44;
}

std::shared_ptr<ui::View> PictureSafeSettingViewController::viewForHeaderInSection(ui::TableView& tableView, int section) {
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 20));
    header->setBackgroundColor(ui::Color::rgb255(248, 250, 251));
    auto divider = std::make_shared<ui::ImageView>(ui::Image::imageNamed("settingDivider.png"));
    divider->setFrame(ui::Rect(0, 20, 320, 1));
    header->addSubview(divider);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, 300, 19));
    label->setText(titleForHeaderInSection(tableView, section).value_or(""));
    label->setTextColor(ui::Color::white(0.42));  // a grey, darkened to read at 4.5:1
    label->setFont(ui::Font::boldSystemFontOfSize(13));
    label->setBackgroundColor(ui::Color::clear());
    header->addSubview(label);
    return header;
}

// Builds a new cell at each call instead of reusing one, so nothing left by another row has to be
// cleared.
std::shared_ptr<ui::TableViewCell> PictureSafeSettingViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->detailTextLabel()->setTextColor(ui::Color::rgb255(50, 120, 20));  // (120, 197, 79) darkened to read at 4.5:1
    const bool lockoutRow = ip.section == 1 && ip.row == 1;
    auto line = std::make_shared<ui::ImageView>(ui::Image::imageNamed("BatteryListLine.png"));
    line->setTag(kSeparatorTag);
    line->setFrame(ui::Rect(0, lockoutRow ? 76 : 42, 320, 2));
    cell->contentView().addSubview(line);
    if (ip.section == 0) {
        cell->textLabel()->setText(text(ip.row == 0 ? "Modify password" : "Change Password Question"));
    } else if (ip.section == 1 && ip.row == 0) {
        cell->textLabel()->setText(text("Auto lock screen"));
        // The index is in range because rowOfAutoLockTime returns 0 to 5: a stored 90 shows "90
        // seconds", and a stored 75 shows "60 seconds".
        cell->detailTextLabel()->setText(pickerArray_[std::size_t(rowOfAutoLockTime(vaultData().getAutoLockTime()))]);
    } else if (lockoutRow) {
        // This row is worked through its switch, so it has no arrow and no highlight, and
        // didSelectRowAtIndexPath has no branch for it.
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        auto title = std::make_shared<ui::Label>(ui::Rect(10, 10, 150, 20));
        title->setText(text("Anti-violence crack protection"));
        title->setFont(ui::Font::boldSystemFontOfSize(17));
        // Longer translations shrink to the row's width rather than lose their end.
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumFontSize(11);
        title->setBackgroundColor(ui::Color::clear());
        cell->contentView().addSubview(title);
        cell->contentView().addSubview(settingView_->swAntiViolencePtr());
        auto note = std::make_shared<ui::Label>(ui::Rect(10, 30, 220, 50));
        note->setText(lockoutText());
        note->setFont(ui::Font::fontWithName("STHeitiSC-Medium", 10));
        note->setTextColor(ui::Color::white(0.42));
        note->setNumberOfLines(0);  // two lines in the original language; as many as fit in others
        note->setBackgroundColor(ui::Color::clear());
        cell->contentView().addSubview(note);
    } else {
        cell->textLabel()->setText(text("File Order"));
        cell->detailTextLabel()->setText(orderText());
    }
    return cell;
}

void PictureSafeSettingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.section == 0 && ip.row == 0) {
        changePassWord();
    } else if (ip.section == 0 && ip.row == 1) {
        if (!navigationController()) return;
        auto question = std::make_shared<SBSafeQuestionController>();
        question->setSafeQuestionType(1);
        navigationController()->pushViewController(question, true);
    } else if (ip.section == 1 && ip.row == 0) {
        showPickerView(1);
    } else if (ip.section == 2 && ip.row == 0) {
        // The flag is flipped before orderText reads it, so a tap on "Time Ascending" stores false
        // and shows "Time Descending". The label is changed in place; if the table has no cell for
        // the row, the next one built reads the new value.
        vaultData().setSortedByAscending(!vaultData().isSortedByAscending());
        if (auto cell = tableView.cellForRowAtIndexPath(ip)) cell->detailTextLabel()->setText(orderText());
    }
}

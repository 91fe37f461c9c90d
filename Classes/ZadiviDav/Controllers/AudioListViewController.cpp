/*
 * Lists the recordings of one folder, plays them inside their rows, and lets the user add, rename
 * and delete them. The shared state is intSelectedRow_, the row being played or -1 for none: row
 * drawing, swipe deletion and the progress timer go by it. Playing therefore has to start and stop
 * through startPlayWithIndexPath and stopPlayWithIndexPath, which keep it in step with the player,
 * the auto-lock and the idle timer. A new recording only raises a flag, and viewWillAppear reads
 * the list again when the flag is up.
 */
#include "ZadiviDav/Controllers/AudioListViewController.h"

#include <cmath>

#include "AppShell/Helper.h"
#include "Device/MediaAsset.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Slider.h"
#include "ZadiviDav/Controllers/AudioRecorderController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/ClockText.h"

namespace {
using namespace vaultscreens;
constexpr const char* kAudioCellIdentifier = "SafeBoxAudioListCellIdentifier";
constexpr int kAudioFileType = 3;

// Fits the label to its text while its right edge stays put: a text 40 points wide against the
// edge 287 starts at 247.
void sizeToFitAt(ui::Label& l, double rightEdge, double y) {
    const ui::Size s = l.sizeThatFits({320, 20});
    l.setFrame(ui::Rect(rightEdge - s.width, y, s.width, s.height));
}
}  // namespace

std::optional<std::string> AudioListViewController::getDuration(double s) { return vaultClockText(s, "", true); }
std::optional<std::string> AudioListViewController::getRemainTime(double s) { return vaultClockText(s, "-", false); }
std::optional<std::string> AudioListViewController::getInitLapseWithDuration(double s) {
    if (!vaultClockText(s)) return std::nullopt;
    return std::string(std::lround(s) < 3600 ? "00:00" : "00:00:00");
}

AudioListViewController::AudioListViewController() = default;

// The name input and the player hold this object as their delegate, so both are cut off from it
// before it goes. The player loses its delegate before it is stopped, so stopping cannot call back
// into a half-destroyed screen.
AudioListViewController::~AudioListViewController() {
    closeAudioInput();
    stopTimerProgress();
    if (audioPlayer_) {
        audioPlayer_->setDelegate(nullptr);
        audioPlayer_->stop();
    }
}

void AudioListViewController::viewDidLoad() {
    SafeBoxCheckTableViewController::viewDidLoad();
    BaseListView& list = listView();
    list.imgvBg().setImage(getGuideImageWithIcon(ui::Image::imageNamed("sb_aud_guide_icon.png"),
                                                 ui::Image::imageNamed("sb_aud_guide_indicator.png"),
                                                 ui::Image::imageNamed("sb_aud_guide_arrow.png"), 51, 25, 0, 49,
                                                 list.imgvBg().bounds().size));
    list.setUpTitle(text("Audio"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    list.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    list.tableView().separatorStyle = ui::TableViewCellSeparatorStyle::None;
    // Puts the bottom button into its "Add Audio" state, the one outside edit mode.
    endEditingWithTableView(list.tableView());
    setUpBottomLeftFace("btn_icon_rename.png", "Rename Audio");
    btnBtmLeft().addTarget(this, [this] { btnBtmLeftClick(); }, ui::ControlEventTouchUpInside);
    intSelectedRow_ = -1;
    openFolder(kAudioFileType, "Default Audio");
    // Runs after openFolder, since it needs the folder and its dirId, and before the flag is
    // raised, so the first viewWillAppear lists the recovered recordings too.
    storeLeftoverRecordings();
    setDataChange(true);
    addApplicationObserver();
}

// A recording the app could not finish (it ended, the power went) is a plain CAF file in the
// audio folder without a record: with the key held it is stored like any other.
void AudioListViewController::storeLeftoverRecordings() {
    if (!haveFolder() || !vaultData().defaultAudioName()) return;
    for (const auto& name : fnd::FileManager::contentsOfDirectory(audioFolderPath())) {
        const std::string path = fnd::path::join(audioFolderPath(), name);
        // Only files that can be read as PCM are taken in; the rest of the folder is passed over.
        if (!dev::MediaAsset(path).pcmLayout()) continue;
        int code = 0;
        // The result is not looked at: a recording that cannot be stored does not keep the
        // following ones from being tried.
        vaultData().addAudioWithFilePath(path, dirId(), std::nullopt, std::nullopt, &code);
    }
}

void AudioListViewController::reloadItems() {
    showObjects(vaultData().getAllAudiosWithDirId(dirId(), vaultData().isSortedByAscending()).value_or(SafeBoxDataProvider::Objects{}));
}

void AudioListViewController::viewWillAppear(bool animated) {
    SafeBoxCheckTableViewController::viewWillAppear(animated);
    // Without a folder the flag stays up, so a later appearance still reads the list.
    if (!dataChanged() || !haveFolder()) return;
    setDataChange(false);
    reloadItems();
}

void AudioListViewController::viewWillDisappear(bool animated) {
    SafeBoxCheckTableViewController::viewWillDisappear(animated);
    // Also gives the auto-lock and the idle timer back, which are held off while a recording
    // plays.
    stopPlaying();
}

void AudioListViewController::btnBtmClick() {
    SafeBoxCheckTableViewController::btnBtmClick();
    if (!isEditingList()) btnAddAudioClick();
}

void AudioListViewController::btnAddAudioClick() {
    if (!isEnoughDiskSpaceWithOrigianlFile(std::nullopt)) return;
    auto recorder = std::make_shared<AudioRecorderController>();
    recorder->setDirId(dirId());
    // The recorder may outlive this list, so its callback holds only a weak pointer. That pointer
    // is locked on the main thread, where the flag is set, and a list already gone is skipped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    recorder->setOnDataChange([weak] {
        fnd::performOnMainThread(
            [weak] {
                if (auto self = std::static_pointer_cast<AudioListViewController>(weak.lock())) self->setDataChange(true);
            },
            false);
    });
    stopPlaying();
    if (navigationController()) navigationController()->pushViewController(recorder, true);
}

// ---- Rows and playing ----

SafeBoxAudioListCell* AudioListViewController::cellAt(int row) {
    // Null when the table has no such cell to give for the row; callers then leave out the drawing
    // and keep the playing state as it is.
    return dynamic_cast<SafeBoxAudioListCell*>(listView().tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)).get());
}

// Undoes everything setCellPlaying changes (button image, label places, elapsed time, slider),
// because cells are reused and a row that stopped must look like the others.
void AudioListViewController::setCellNormal(SafeBoxAudioListCell& cell, const store::ObjectPtr& a) {
    cell.btnPlay().setBackgroundImage(ui::Image::imageNamed("audio_btn_play.png"));
    cell.lblAudioTitle().setText(a->valueForKey("title").asString(""));
    const fnd::Value modified = a->valueForKey("modifiedTime");
    cell.lblTime().setText(modified.isDate() ? Helper::getStringForTime(modified.asDate(), "yyyy年MM月dd日") : "");
    const ui::Size t = cell.lblTime().sizeThatFits({320, 20});
    cell.lblTime().setFrame(ui::Rect(62, 34, t.width, t.height));
    cell.lblDuration().setText(getDuration(a->valueForKey("duration").asDouble()).value_or(""));
    sizeToFitAt(cell.lblDuration(), 287, 10);
    cell.lblLapse().setHidden(true);
    cell.stopPlay();
}

// Builds on a cell already filled by setCellNormal: the title and the date text are not set here,
// the date is only moved to the right edge.
void AudioListViewController::setCellPlaying(SafeBoxAudioListCell& cell, const store::ObjectPtr& a) {
    const double duration = a->valueForKey("duration").asDouble();
    cell.btnPlay().setBackgroundImage(ui::Image::imageNamed("audio_btn_stop.png"));
    sizeToFitAt(cell.lblTime(), 287, 10);
    cell.lblDuration().setText(getRemainTime(duration).value_or(""));
    sizeToFitAt(cell.lblDuration(), 287, 36);
    cell.lblLapse().setText(getInitLapseWithDuration(duration).value_or(""));
    const ui::Size l = cell.lblLapse().sizeThatFits({320, 20});
    cell.lblLapse().setFrame(ui::Rect(62, 36, l.width, l.height));
    cell.lblLapse().setHidden(false);
    const double x = 62 + l.width + 5;
    // The slider fills the gap between the elapsed and the remaining time. With an elapsed label
    // 35 wide, x is 62 + 35 + 5 = 102; a remaining label starting at 247 leaves 247 - 3 - 102 =
    // 142. A gap below zero becomes 0.
    cell.customSlider().setFrame(ui::Rect(x, 41, std::max(0.0, cell.lblDuration().frame().x() - 3 - x), 7));
    // A playing row that scrolls back into view picks up the player's position instead of starting
    // at 0.
    cell.updateSliderWithMaxValue(duration, audioPlayer_ && audioPlayer_->isPlaying() ? audioPlayer_->currentTime() : 0);
}

std::shared_ptr<ui::TableViewCell> AudioListViewController::getSafeBoxCheckListCellForTableView(ui::TableView& table,
                                                                                                ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<SafeBoxAudioListCell>(table.dequeueReusableCellWithIdentifier(kAudioCellIdentifier));
    if (!cell) cell = std::make_shared<SafeBoxAudioListCell>(ui::TableViewCellStyle::Default, kAudioCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setDelegate(this);
    if (ip.row >= 0 && ip.row < int(items().size())) {
        auto a = objectAt(items()[std::size_t(ip.row)]);
        setCellNormal(*cell, a);
        if (ip.row == intSelectedRow_) setCellPlaying(*cell, a);
    }
    return cell;
}

void AudioListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    SafeBoxCheckTableViewController::didSelectRowAtIndexPath(table, ip);
    if (!isEditingList()) playAudioWithIndexPath(ip);
}

std::optional<ui::TableViewCellEditingStyle> AudioListViewController::editingStyleForRowAtIndexPath(ui::TableView& table,
                                                                                                   ui::IndexPath ip) {
    // The playing row cannot be swiped away, so a single deletion never takes the recording from
    // under the player.
    if (isEditingList() || ip.row == intSelectedRow_) return ui::TableViewCellEditingStyle::None;
    return SafeBoxCheckTableViewController::editingStyleForRowAtIndexPath(table, ip);
}

// Works as a switch. With row 2 playing, a tap on row 5 stops 2 and starts 5; a second tap on 5
// only stops it.
void AudioListViewController::playAudioWithIndexPath(ui::IndexPath ip) {
    if (ip.row == intSelectedRow_) {
        stopPlayWithIndexPath(ip);
        return;
    }
    if (intSelectedRow_ >= 0) stopPlayWithIndexPath(ui::IndexPath::indexPathForRow(intSelectedRow_, 0));
    startPlayWithIndexPath(ip);
}

bool AudioListViewController::startPlayWithIndexPath(ui::IndexPath ip) {
    if (ip.row < 0 || ip.row >= int(items().size())) return false;
    auto a = objectAt(items()[std::size_t(ip.row)]);
    const std::string name = a->valueForKey("fileName").asString("");
    const std::string plain = fnd::path::join(mediaFolderPath(), name);
    // A plain copy already in the media folder is played directly. If it is missing or cannot be
    // opened, it is made from the enciphered file.
    auto player = fnd::FileManager::fileExists(plain) ? dev::AudioPlayer::create(plain) : nullptr;
    if (!player) {
        const std::string enciphered = fnd::path::join(audioFolderPath(), name);
        const auto key = vaultData().defaultAudioName();
        // Making the copy needs the key, and room on the disk for a file of that size.
        if (!key || !isEnoughDiskSpaceWithOrigianlFile(enciphered)) return false;
        fnd::FileManager::createDirectory(mediaFolderPath());
        // Zero is success; any other result means there is nothing to play.
        if (AudioEncodeFile::audioConvertorWithPath(enciphered, plain, *key, kAudioFileType) != 0) return false;
        player = dev::AudioPlayer::create(plain);
        if (!player) return false;
    }
    audioPlayer_ = player;
    audioPlayer_->setDelegate(this);
    // The playing state is set only after this point, so a recording that fails to start leaves no
    // row marked, the auto-lock running and no timer.
    if (!audioPlayer_->prepareToPlay() || !audioPlayer_->play()) return false;
    stopAutoLock();
    ui::Application::sharedApplication().setIdleTimerDisabled(true);
    intSelectedRow_ = ip.row;
    if (auto* cell = cellAt(ip.row)) setCellPlaying(*cell, a);
    fireTimerProgress();
    return true;
}

void AudioListViewController::stopPlayWithIndexPath(ui::IndexPath ip) {
    if (audioPlayer_) audioPlayer_->stop();
    startAutoLock();
    ui::Application::sharedApplication().setIdleTimerDisabled(false);
    // The row is checked against the list again, since the list may have become shorter since
    // playing began.
    if (auto* cell = cellAt(ip.row); cell && ip.row < int(items().size())) setCellNormal(*cell, objectAt(items()[std::size_t(ip.row)]));
    intSelectedRow_ = -1;
    stopTimerProgress();
}

void AudioListViewController::stopPlaying() {
    if (intSelectedRow_ >= 0) stopPlayWithIndexPath(ui::IndexPath::indexPathForRow(intSelectedRow_, 0));
}

void AudioListViewController::fireTimerProgress() {
    // Ends an earlier timer first; two running together would count ticks twice as fast. The count
    // restarts as well, so the first label update comes after ten full ticks.
    stopTimerProgress();
    coutTimer_ = 0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The weak pointer keeps the repeating timer from holding the screen alive.
    timerPrgs_ = fnd::Timer::scheduledTimer(0.1, true, [weak](fnd::Timer&) {
        if (auto self = std::static_pointer_cast<AudioListViewController>(weak.lock())) self->updateProgress();
    });
}

void AudioListViewController::stopTimerProgress() {
    if (timerPrgs_) timerPrgs_->invalidate();
    timerPrgs_.reset();
}

void AudioListViewController::updateProgress() {
    if (intSelectedRow_ < 0 || !audioPlayer_) return;
    auto* cell = cellAt(intSelectedRow_);
    // With the row out of view, only the drawing is skipped; the player goes on.
    if (!cell) return;
    const double position = audioPlayer_->currentTime();
    cell->customSlider().setValue(position);
    // The slider moves on every tick of 0.1 seconds, the two labels on every tenth, about once a
    // second.
    if (++coutTimer_ < 10) return;
    coutTimer_ = 0;
    cell->lblLapse().setText(getDuration(position).value_or(""));
    const double duration = objectAt(items()[std::size_t(intSelectedRow_)])->valueForKey("duration").asDouble();
    // Both times are rounded before the subtraction, so the result is whole seconds: a duration of
    // 10.4 at position 3.6 gives 10 - 4 = 6, where rounding the difference of 6.8 would give 7.
    cell->lblDuration().setText(getRemainTime(double(std::lround(duration) - std::lround(position))).value_or(""));
    sizeToFitAt(cell->lblDuration(), 287, 36);
}

// The timer stops with the player; otherwise its ticks would keep setting the slider while the
// finger drags it.
void AudioListViewController::safeBoxAudioListCellSliderValueTouchDown(SafeBoxAudioListCell&, ui::Slider&) {
    if (audioPlayer_) audioPlayer_->pause();
    stopTimerProgress();
}

void AudioListViewController::safeBoxAudioListCellSliderValueChange(SafeBoxAudioListCell&, ui::Slider& slider) {
    if (audioPlayer_) audioPlayer_->setCurrentTime(slider.value());
}

// Takes up playing from the position the drag last set, and starts the timer that the touch
// stopped.
void AudioListViewController::safeBoxAudioListCellSliderValueTouchedUpInside(SafeBoxAudioListCell&, ui::Slider&) {
    if (audioPlayer_) audioPlayer_->play();
    fireTimerProgress();
}

void AudioListViewController::audioPlayerDidFinishPlaying(dev::AudioPlayer&, bool) {
    // The finished row is still the selected one, so playing it "again" takes the stopping branch
    // and resets the row.
    if (intSelectedRow_ >= 0) playAudioWithIndexPath(ui::IndexPath::indexPathForRow(intSelectedRow_, 0));
}

// ---- Edit mode and deletion ----

void AudioListViewController::beginEditingWithTableView(ui::TableView& table) {
    // Playing ends before the base class switches modes, so no row is drawn as playing while rows
    // are being ticked.
    stopPlaying();
    SafeBoxCheckTableViewController::beginEditingWithTableView(table);
    showBottomDeleteFace();
    // Nothing is ticked yet, so rename and delete both start disabled; setSelectedNumber enables
    // them.
    btnBtmLeft().setEnabled(false);
    btnBtmLeft().setAlpha(0.3);
    btnBtm().setEnabled(false);
    btnBtm().setAlpha(0.3);
    lblSelectedNum().setText(fnd::format(text("Total audios %d"), {long(items().size())}));
}

void AudioListViewController::endEditingWithTableView(ui::TableView& table) {
    SafeBoxCheckTableViewController::endEditingWithTableView(table);
    showBottomAddFace("Add Audio");
}

void AudioListViewController::setSelectedNumber(int count) {
    lblSelectedNum().setText(fnd::format(text("Selected %d audios"), {long(count)}));
    // Delete needs at least one tick, rename exactly one: with 3 ticked, delete works and rename
    // is dimmed.
    btnBtm().setEnabled(count > 0);
    btnBtm().setAlpha(count > 0 ? 1.0 : 0.3);
    btnBtmLeft().setEnabled(count == 1);
    btnBtmLeft().setAlpha(count == 1 ? 1.0 : 0.3);
}

// ---- Renaming ----

void AudioListViewController::btnBtmLeftClick() {
    if (checkedRows().empty())
        showEmptyIndicator();
    else
        renameAudio();
}

void AudioListViewController::renameAudio() {
    // An input left from an earlier rename is detached and closed first, so only one reports to
    // this screen.
    closeAudioInput();
    audioInput_ = std::make_shared<UIAlbumNameInput>("", this, text("Rename Audio Title"));
    audioInput_->showKeyBoard();
}

std::optional<bool> AudioListViewController::keyBoardShouldReturn(UIAlbumNameInput&, ui::TextField& field) {
    // A new name applies to a single ticked recording in edit mode; otherwise the return key
    // changes nothing.
    if (!isEditingList() || checkedRows().size() != 1) return true;
    // An empty name is refused with an alert, and the input is not closed here, so another name
    // can be typed.
    if (field.text().empty()) {
        showAlertViewWithMessage(text("The audio name can not be empty."), text("Failed to rename"), nullptr, text("OK"),
                                 std::nullopt, 0);
        return true;
    }
    const int row = *checkedRows().begin();
    // The row is redrawn only when the new title was stored.
    if (row >= 0 && std::size_t(row) < items().size() && vaultData().setAudioTitle(objectAt(items()[std::size_t(row)]), field.text()))
        listView().tableView().reloadRowsAtIndexPaths({ui::IndexPath::indexPathForRow(row, 0)}, ui::TableViewRowAnimation::None);
    if (audioInput_) audioInput_->passWordInputExitWithoutAnimation();
    return true;
}

std::optional<std::string> AudioListViewController::getExceedLengthLimitationWarning(UIAlbumNameInput&) {
    return text("Name of audio too long,Pls re-edit");
}

void AudioListViewController::applicationWillResignActive() {
    SafeBoxCheckTableViewController::applicationWillResignActive();
    closeAudioInput();
}

void AudioListViewController::closeAudioInput() {
    if (!audioInput_) return;
    // Cleared before closing, so the exit cannot call back into this screen.
    audioInput_->setDelegate(nullptr);
    audioInput_->passWordInputExitWithoutAnimation();
    audioInput_.reset();
}

void AudioListViewController::initDeleteActionSheet() {
    SafeBoxCheckTableViewController::initDeleteActionSheet();
    asDelete()->setTitle("");
    // Counts the ticked rows in edit mode, otherwise the one swiped row. With neither, the title
    // stays empty.
    const int n = isEditingList() ? int(checkedRows().size()) : indexPathDelete() ? 1 : 0;
    if (n) asDelete()->setTitle(fnd::format(text("You have selected %d audios. Do you want to delete these audios?"), {long(n)}));
}

void AudioListViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Only the first button of the delete sheet deletes.
    if (&sheet != asDelete() || buttonIndex != 0) return;
    if (!checkedRows().empty()) {
        // Ticked recordings go in the background behind the progress; the list changes here.
        std::vector<ui::IndexPath> rows;
        for (int r : checkedRows()) rows.push_back(ui::IndexPath::indexPathForRow(r, 0));
        // Set before the progress is shown, because its text is built from it: three ticked rows
        // start at "0/3".
        deleteTotal_ = int(rows.size());
        showDeleteProgressWithIndex(0);
        deleteRows(rows, true);
        return;
    }
    if (auto swiped = indexPathDelete()) {
        // Rows below the deleted one move up, and the playing row has to follow: with row 4
        // playing and row 2 deleted, it becomes 3. Done before the base class handles the
        // deletion.
        if (intSelectedRow_ > swiped->row) --intSelectedRow_;
        SafeBoxCheckTableViewController::actionSheetDidDismissWithButtonIndex(sheet, buttonIndex);
    }
}

void AudioListViewController::showDeleteProgressWithIndex(int index) {
    setLoadingViewIndicator(fnd::format(text("Delete your selected files %@ ..."),
                                        {fnd::format("%d/%d", {long(index), long(deleteTotal_)})}),
                            true);
    showLoadingView();
}

// Runs the prepared deletion at once; false when the item holds no recording or its record could
// not be removed.
bool AudioListViewController::deleteSavedObject(const std::any& item) {
    auto deletion = savedObjectDeletion(item);
    return deletion && deletion();
}

// The file first, then the record: a kill between leaves a record without its file, which the next
// login drops, never a whole recording that the next login would take back in.
std::function<bool()> AudioListViewController::savedObjectDeletion(const std::any& item) {
    auto a = objectAt(item);
    if (!a) return nullptr;
    std::string file = fnd::path::join(audioFolderPath(), a->valueForKey("fileName").asString(""));
    // The closure keeps the record and a finished path of its own, so it can run later without
    // touching this screen. A file already missing does not stop the record from being removed.
    return [a, file = std::move(file)] {
        if (fnd::FileManager::fileExists(file)) fnd::FileManager::removeItem(file);
        return vaultData().removeAudio(a);
    };
}

/*
 * One object serves as the table's controller and as the delegate of its cells' sliders, of the
 * player and of the name input, so touches, the end of playback and typed names all come back to
 * the same instance. It keeps one player, one timer and one selected row, so the playing state
 * describes a single recording at a time. Calls that concern a row name it by index path or row
 * number, and the cell and the stored object are passed together when a cell's look is set.
 */
#pragma once
// The vault's recordings: each row plays its recording in place (a position slider with the
// elapsed and remaining time), "Add Audio" opens the recorder, and in edit mode ticked recordings
// are deleted in the background, and one ticked recording is renamed. Plain recordings a stopped app left in the audio folder are
// stored when the list opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Device/AudioPlayer.h"
#include "Store/ManagedObject.h"
#include "ZadiviDav/Controllers/SafeBoxCheckTableViewController.h"
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"
#include "ZadiviDav/Views/Base/SafeBoxCheckListCell.h"

namespace fnd {
// A forward declaration is enough because timerPrgs_ is a shared_ptr, which may point to an
// incomplete type. Code that creates or calls the timer needs the full header.
class Timer;
}

class AudioListViewController : public SafeBoxCheckTableViewController,
                                public SafeBoxAudioListCellDelegate,
                                public dev::AudioPlayerDelegate,
                                public UIAlbumNameInputDelegate {
public:
    AudioListViewController();
    ~AudioListViewController() override;
    std::string className() const override { return "AudioListViewController"; }

    // Seconds, rounded first: "00:SS" (at least 1), "MM:SS", "HH:MM:SS"; none from a day on.
    static std::optional<std::string> getDuration(double seconds);
    // The result can be empty, as with getDuration, so a caller needs a text for that case before
    // filling a label.
    static std::optional<std::string> getRemainTime(double seconds);
    static std::optional<std::string> getInitLapseWithDuration(double seconds);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void btnBtmClick() override;
    void btnAddAudioClick();
    void playAudioWithIndexPath(ui::IndexPath ip);
    void stopPlayWithIndexPath(ui::IndexPath ip);
    int selectedRow() const { return intSelectedRow_; }
    // The pointer is borrowed from audioPlayer_ and is null while there is no player. Don't keep
    // it, since the controller may let the player go.
    dev::AudioPlayer* audioPlayer() const { return audioPlayer_.get(); }

    void beginEditingWithTableView(ui::TableView& tableView) override;
    void endEditingWithTableView(ui::TableView& tableView) override;
    void setSelectedNumber(int count) override;
    void initDeleteActionSheet() override;
    bool deleteSavedObject(const std::any& item) override;
    // Hands back the deletion as a callable instead of doing it here, so whatever the callable
    // captures must stay valid until it has run.
    std::function<bool()> savedObjectDeletion(const std::any& item) override;
    void showDeleteProgressWithIndex(int index) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    std::shared_ptr<ui::TableViewCell> getSafeBoxCheckListCellForTableView(ui::TableView& tableView, ui::IndexPath ip) override;
    // Every row is 60 high whatever its state, so neither argument is read.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 60; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;
    std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath ip) override;

    void safeBoxAudioListCellSliderValueTouchDown(SafeBoxAudioListCell&, ui::Slider&) override;
    void safeBoxAudioListCellSliderValueChange(SafeBoxAudioListCell&, ui::Slider& slider) override;
    void safeBoxAudioListCellSliderValueTouchedUpInside(SafeBoxAudioListCell&, ui::Slider&) override;
    void audioPlayerDidFinishPlaying(dev::AudioPlayer&, bool) override;

    // ---- Renaming ----
    void btnBtmLeftClick();
    void renameAudio();
    UIAlbumNameInput* audioInput() const { return audioInput_.get(); }
    std::optional<bool> keyBoardShouldReturn(UIAlbumNameInput& input, ui::TextField& field) override;
    std::optional<std::string> getExceedLengthLimitationWarning(UIAlbumNameInput&) override;
    void applicationWillResignActive() override;

private:
    void reloadItems();
    void storeLeftoverRecordings();
    // Reports success to callers inside the class, whereas the public playAudioWithIndexPath
    // returns nothing.
    bool startPlayWithIndexPath(ui::IndexPath ip);
    void setCellNormal(SafeBoxAudioListCell& cell, const store::ObjectPtr& audio);
    void setCellPlaying(SafeBoxAudioListCell& cell, const store::ObjectPtr& audio);
    // Returns a pointer rather than a reference, so test it before use.
    SafeBoxAudioListCell* cellAt(int row);
    void fireTimerProgress();
    void stopTimerProgress();
    void updateProgress();
    void stopPlaying();
    void closeAudioInput();

    // Row numbers start at 0, so the initial -1 matches no row; check for it before using the
    // value as an index.
    int intSelectedRow_ = -1;
    std::shared_ptr<dev::AudioPlayer> audioPlayer_;
    std::shared_ptr<fnd::Timer> timerPrgs_;
    int coutTimer_ = 0;
    int deleteTotal_ = 0;
    std::shared_ptr<UIAlbumNameInput> audioInput_;
};

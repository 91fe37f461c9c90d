// The recordings list: its time texts, adding a recording through the recorder, playing in the
// row, deleting ticked recordings in the background, and leftovers of an unfinished recording.
#include "Data/VaultTestSupport.h"
#include "Device/AudioFile.h"
#include "Device/AudioPlayer.h"
#include "Device/Microphone.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/Slider.h"
#include "UI/TableView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/AudioListViewController.h"
#include "ZadiviDav/Controllers/AudioRecorderController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "support/Texts.h"

namespace {

// Two literals joined: written as one, the \x escape would swallow the letters after it as further
// hex digits.
constexpr const char* kAudioListKey = "k3Y\x01\x7f" "abc";
SafeBoxDataProvider& audioListVault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

// The texts treat fractions differently: 0.4 s has a duration of 00:01, so a very short recording
// does not look empty, but a remaining time of -00:00. From 3600 s on all three gain an hours
// field, the start text too, so their widths match. A full day, 86400 s, gives no text at all.
TEST(AudioListTime, DurationRemainingAndStartTexts) {
    const struct {
        double seconds;
        std::optional<std::string> duration, remain, start;
    } cases[] = {
        {0.4, "00:01", "-00:00", "00:00"},
        {59.6, "01:00", "-01:00", "00:00"},
        {60, "01:00", "-01:00", "00:00"},
        {3599, "59:59", "-59:59", "00:00"},
        {3600, "01:00:00", "-01:00:00", "00:00:00"},
        {86399, "23:59:59", "-23:59:59", "00:00:00"},
        {86400, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioListViewController::getDuration(c.seconds), c.duration) << c.seconds;
        EXPECT_EQ(AudioListViewController::getRemainTime(c.seconds), c.remain) << c.seconds;
        EXPECT_EQ(AudioListViewController::getInitLapseWithDuration(c.seconds), c.start) << c.seconds;
    }
}

class AudioList : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        // Reports 10 GiB free, so that saving does not depend on the disk of the machine running
        // the tests.
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        dev::Microphone::simulateTone(440);
        audioListVault().setDefaultAudioName(std::string(kAudioListKey));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<BasicViewController>());
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
    }
    // The order matters: popups and screens are let go first, then the queues are drained, so that
    // background work ends while the microphone and the free space probe are still the simulated
    // ones.
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        list.reset();
        nav.reset();
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        dev::Microphone::simulateSilence();
        setFreeSpaceProbe(nullptr);
        VaultUITest::TearDown();
    }
    // Each call makes a new list, so what a test puts into the vault or the audio folder
    // beforehand is there when the list opens.
    void open() {
        list = std::make_shared<AudioListViewController>();
        nav->pushViewController(list, false);
        driver.wait(0);
    }
    // Needs the list on screen. It goes through the recorder screen as a user would and ends back
    // on the list, ready for the next call.
    void record(double seconds) {
        ASSERT_TRUE(driver.tap(tr("Add Audio")));
        ASSERT_TRUE(driver.tap(tr("Begin Recording")));
        // The tap on the start button already takes settleTime, so the wait is shortened by it and
        // the recording comes to the asked length.
        driver.wait(seconds - driver.settleTime);
        ASSERT_TRUE(driver.tap(tr("Stop Recording")));
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        driver.wait(0);
        // The alert does not come with every recording. When it is there, pressing its button
        // leaves the recorder; when it is not, 2.5 s are given for the recorder to leave by
        // itself.
        if (!driver.pressAlertButton(tr("I know it"))) driver.wait(2.5);
        driver.wait(0);
    }
    static std::size_t audioFiles() { return fnd::FileManager::contentsOfDirectory(audioFolderPath()).size(); }

    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<AudioListViewController> list;
};

TEST_F(AudioList, RecordsPlaysAndDeletesRecordings) {
    open();
    // An empty list offers nothing to edit. The same check closes the test, once the last
    // recording is deleted.
    EXPECT_TRUE(list->listView().btnEdit()->isHidden());
    record(1);
    ASSERT_TRUE(driver.expect("录音1"));
    record(2);
    ASSERT_TRUE(driver.expect("录音2"));
    EXPECT_EQ(audioFiles(), 2u);

    // Playing: the row shows the slider and counts down; another row stops it and plays.
    auto playing = [&] {
        // A negative row means that nothing is selected, which is how a stopped player shows
        // itself here; the cast index below would be out of range without this test.
        const int row = list->selectedRow();
        if (row < 0) return std::string("none");
        return std::any_cast<store::ObjectPtr>(list->items()[std::size_t(row)])->valueForKey("title").asString("");
    };
    ASSERT_TRUE(driver.tap("录音1"));
    EXPECT_EQ(playing(), "录音1");
    ASSERT_TRUE(list->audioPlayer());
    EXPECT_TRUE(list->audioPlayer()->isPlaying());
    // A second tap on the playing row stops it, unlike a tap on another row, which moves the
    // playing there.
    ASSERT_TRUE(driver.tap("录音1"));
    EXPECT_EQ(playing(), "none");
    ASSERT_TRUE(driver.tap("录音1"));
    ASSERT_TRUE(driver.tap("录音2"));
    EXPECT_EQ(playing(), "录音2");
    // This recording was made with record(2), so its countdown begins at two seconds; the 2.5 s
    // wait that follows outlasts it.
    ASSERT_TRUE(driver.expect("-00:02"));
    driver.wait(2.5);
    EXPECT_EQ(playing(), "none");  // played to its end

    ASSERT_TRUE(driver.tap(tr("Edit")));
    // With nothing ticked there is nothing to delete. From here on a tap on a row ticks it and no
    // longer plays it.
    EXPECT_FALSE(list->btnBtm().isEnabled());
    ASSERT_TRUE(driver.tap("录音1"));
    ASSERT_TRUE(driver.tap("录音2"));
    EXPECT_EQ(list->lblSelectedNum().text(), "已选 2 个录音");
    ASSERT_TRUE(driver.tap(tr("Delete")));
    ASSERT_TRUE(driver.expect("已选 2 个录音，确定要删除吗？"));
    ASSERT_TRUE(driver.pressAlertButton(tr("Delete audio")));
    // The files and records go in the background; the drain lets that finish, and the wait after
    // it lets the list take up the result. Then the list, the folder and the store are each
    // checked, since one could be emptied without the others.
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    driver.wait(0);
    EXPECT_TRUE(list->items().empty());
    EXPECT_EQ(audioFiles(), 0u);
    EXPECT_TRUE(audioListVault().getAllAudiosWithDirId(list->dirId(), true)->empty());
    EXPECT_TRUE(list->listView().btnEdit()->isHidden());
}

// One ticked recording is renamed through the name entry; edit mode stays on.
TEST_F(AudioList, OneTickedRecordingIsRenamed) {
    open();
    record(1);
    record(1);
    ASSERT_TRUE(driver.tap(tr("Edit")));
    ui::Button& rename = list->btnBtmLeft();
    EXPECT_FALSE(rename.isHidden());
    EXPECT_FALSE(rename.isEnabled());
    ASSERT_TRUE(driver.tap("录音1"));
    ASSERT_TRUE(driver.tap("录音2"));
    EXPECT_FALSE(rename.isEnabled());  // only one at a time
    // This second tap unticks 录音1, so 录音2 is the one left ticked and the one that gets the new
    // name.
    ASSERT_TRUE(driver.tap("录音1"));
    EXPECT_TRUE(rename.isEnabled());
    ASSERT_TRUE(driver.tap(rename));
    ASSERT_TRUE(list->audioInput());
    EXPECT_TRUE(driver.expect("输入新的录音名称"));
    // Too long: the recordings' own message; empty: refused, the entry stays.
    list->audioInput()->albumNameField().setText(std::string(24, 'a'));
    // 24 letters are set directly and the 25th is typed, so the length check is met by way of real
    // input.
    driver.type("b");
    EXPECT_TRUE(driver.expect("录音名称太长，请重新输入"));
    ui::PopupView::dismissAllSilently();
    list->audioInput()->albumNameField().setText("");
    // The newline confirms the entry, here with an empty name and below with the new one.
    driver.type("\n");
    EXPECT_TRUE(driver.expect("录音名称不能为空。"));
    ui::PopupView::dismissAllSilently();
    EXPECT_TRUE(list->audioInput()->isShown());
    driver.type("会议_1\n");
    EXPECT_FALSE(list->audioInput()->isShown());
    EXPECT_TRUE(driver.expect("会议_1"));
    EXPECT_TRUE(list->isEditingList());
    auto titles = [&] {
        std::vector<std::string> out;
        const auto audios = audioListVault().getAllAudiosWithDirId(list->dirId(), true).value_or(SafeBoxDataProvider::Objects{});
        for (auto& a : audios) out.push_back(a->valueForKey("title").asString(""));
        return out;
    };
    // Read from the store and not from the screen: the new name was saved, and the renamed
    // recording kept its place after 录音1.
    EXPECT_EQ(titles(), (std::vector<std::string>{"录音1", "会议_1"}));
}

TEST_F(AudioList, APlainRecordingLeftBehindIsStoredWhenTheListOpens) {
    // The leftover has to lie at the path the provider itself hands out for a recording.
    const std::string path = SafeBoxDataProvider::getAudioFilePath();
    {
        dev::AudioStreamBasicDescription f;
        f.sampleRate = 16000;
        f.formatID = dev::kAudioFormatLinearPCM;
        f.formatFlags = dev::kAudioFormatFlagIsSignedInteger | dev::kAudioFormatFlagIsPacked;
        f.bitsPerChannel = 16;
        // One channel of 16 bits makes 2 bytes per frame, and with one frame per packet the packet
        // is 2 bytes as well.
        f.bytesPerFrame = f.bytesPerPacket = 2;
        f.framesPerPacket = 1;
        f.channelsPerFrame = 1;
        std::unique_ptr<dev::AudioFile> file;
        fnd::FileManager::createDirectory(audioFolderPath());
        ASSERT_EQ(dev::AudioFile::createWithPath(path, dev::kAudioFileCAFType, f, file), 0);
        std::vector<std::int16_t> samples(16000, 100);
        std::uint32_t packets = 16000;
        // 16000 samples of 2 bytes are 32000 bytes; at 16000 samples a second that is the duration
        // of 1.0 expected below.
        ASSERT_EQ(file->writePackets(32000, 0, packets, samples.data()), 0);
        // Never closed properly: the app went away here.
    }
    open();
    ASSERT_TRUE(driver.expect("录音1"));
    EXPECT_EQ(audioListVault().getAllAudiosWithDirId(list->dirId(), true)->front()->valueForKey("duration").asDouble(), 1.0);
}

}  // namespace

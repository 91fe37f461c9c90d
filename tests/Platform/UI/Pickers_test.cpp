// Picker wheels, and the system stand-ins the app presents: mail and message composers, the image
// and people pickers, the pasteboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/ImagePickerController.h"
#include "UI/MailComposeViewController.h"
#include "UI/MessageComposeViewController.h"
#include "UI/Pasteboard.h"
#include "UI/PeoplePickerNavigationController.h"
#include "UI/PickerView.h"
#include "UITest.h"
#include "support/Fixtures.h"

using namespace ui;

namespace {

// Two wheels, the days 1 to 31 and AM/PM. Each didSelectRow is kept in picked as {row, component},
// so a test can tell a turn the delegate heard of from one made silently by code. Titles are one
// ahead of their rows: row 11 reads "12日".
struct Days : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::pair<int, int>> picked;
    int numberOfComponentsInPickerView(PickerView&) override { return 2; }
    int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 31 : 2; }
    std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
        return c == 0 ? std::to_string(row + 1) + "日" : std::string(row ? "PM" : "AM");
    }
    void didSelectRow(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
};

using PickersTest = UITest;

TEST_F(PickersTest, PickerWheelsSelectByCodeTapAndDrag) {
    Days days;
    auto picker = std::make_shared<PickerView>(Rect(0, 264, 320, 216));
    picker->setDataSource(&days);
    picker->setDelegate(&days);
    window->addSubview(picker);
    Driver d;
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Component 0 has rows 0 to 30, so 40 ends at 30.
    picker->selectRow(40, 0, false);  // clamped to the last row, without a delegate call
    EXPECT_EQ(picker->selectedRowInComponent(0), 30);
    EXPECT_TRUE(days.picked.empty());
    // Puts "10日" in the band, so that "12日", two rows further on, is near enough to be tapped.
    // This move is silent too, which is why picked holds just the tap's entry below.
    picker->selectRow(9, 0, false);
    // Rows near the band show; a tap on one turns the wheel to it.
    ASSERT_TRUE(d.tap("12日")) << d.lastError();
    EXPECT_EQ(picker->selectedRowInComponent(0), 11);
    EXPECT_EQ(days.picked, (std::vector<std::pair<int, int>>{{11, 0}}));
    // The second wheel still stands at row 0, "AM", so "PM" is the row next to the band.
    EXPECT_TRUE(d.tap("PM"));
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    // A tap on the row already in the band, or where the wheel has no row, tells nothing.
    EXPECT_TRUE(d.tap("PM"));
    // The band's centre is at y 108, half of the picker's 216 points. At y 200 the tap is 92
    // points lower, about two rows of 44, which would be row 3 of a wheel that has just rows 0 and
    // 1.
    d.tap(picker->convertPointToView({240, 200}, nullptr));
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    // The two entries are {11, 0} and {1, 1}; the later taps added none.
    EXPECT_EQ(days.picked.size(), 2u);
    // Dragging up by two rows brings two later rows to the band.
    Point band = picker->convertPointToView({80, 108}, nullptr);
    // x 80 lies on the day wheel. 88 points are two rows of 44, so the wheel goes from row 11 to
    // 13.
    d.swipe(band, Point{band.x, band.y - 88}, 0.3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 13);
    // A component the picker doesn't have answers -1, which can't be mistaken for a row.
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

// One delegate for all four controllers, so that log shows their callbacks in the order they came.
// The callbacks that end a controller also dismiss it, as the tests rely on when they look for no
// presented controller afterwards.
struct Finished : MailComposeViewControllerDelegate, MessageComposeViewControllerDelegate,
                  ImagePickerControllerDelegate, PeoplePickerNavigationControllerDelegate {
    std::vector<std::string> log;
    std::shared_ptr<const Image> image;
    std::string movie;
    void mailComposeControllerDidFinish(MailComposeViewController& c, MailComposeResult r, const std::string&) override {
        log.push_back("mail " + std::to_string(int(r)));
        c.dismissViewControllerAnimated(true);
    }
    void messageComposeViewControllerDidFinish(MessageComposeViewController& c, MessageComposeResult r) override {
        log.push_back("message " + std::to_string(int(r)));
        c.dismissViewControllerAnimated(false);
    }
    // Each pick overwrites both image and movie, so a test must look at them before it picks
    // again.
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& p, const ImagePickerMediaInfo& info) override {
        log.push_back("picked " + info.title);
        image = info.originalImage;
        movie = info.mediaURL;
        p.dismissViewControllerAnimated(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& p) override {
        log.push_back("cancelled");
        p.dismissViewControllerAnimated(true);
    }
    bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController&, const PickerPerson& p) override {
        log.push_back("person " + p.name);
        // True lets the picker go on to the person's properties, which the test needs in order to
        // tap one.
        return true;
    }
    bool shouldContinueAfterSelectingPersonProperty(PeoplePickerNavigationController& picker, const PickerPerson&, int property,
                                                    int identifier) override {
        log.push_back("property " + std::to_string(property) + "/" + std::to_string(identifier));
        picker.dismissViewControllerAnimated(false);
        // The choice has been dealt with here and the picker is already dismissed, so it is told
        // not to go on.
        return false;
    }
};

TEST_F(PickersTest, ComposersEndWithTheChosenResult) {
    auto screen = std::make_shared<ViewController>();
    setRootViewController(*window, screen);
    Finished finished;
    Driver d;

    auto mail = std::make_shared<MailComposeViewController>();
    mail->setMailComposeDelegate(&finished);
    mail->setToRecipients({"feedback@example.com"});
    mail->setSubject("意见反馈");
    mail->setMessageBody("\n\n\n版本：1.0", false);
    mail->addAttachmentData({1, 2, 3}, "image/jpeg", "photo.jpg");
    screen->presentViewController(mail, true);
    // Gives the animated presentation time to finish before the screen is read and tapped.
    // Controllers presented without animation below are used at once.
    d.wait(0.5);
    EXPECT_EQ(MailComposeViewController::current(), mail);
    EXPECT_TRUE(d.expect("Subject: 意见反馈"));
    EXPECT_TRUE(d.expect("Attachment: photo.jpg"));
    ASSERT_TRUE(d.tap("Send")) << d.lastError();
    EXPECT_EQ(finished.log, (std::vector<std::string>{"mail 2"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(MailComposeViewController::current(), nullptr);

    MessageComposeViewController::setCanSendText(false);
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    // The setting belongs to the class, not to one composer, so the false above has to be undone.
    MessageComposeViewController::setCanSendText(true);
    auto message = std::make_shared<MessageComposeViewController>();
    message->setMessageComposeDelegate(&finished);
    message->setRecipients({"10086"});
    message->setBody("CXLL");
    screen->presentViewController(message, false);
    EXPECT_TRUE(d.expect("To: 10086"));
    // Ends the composer by a direct call instead of a tap. The delegate dismisses it during this
    // call, but the local shared_ptr keeps the object alive for the second one.
    message->finishWithResult(MessageComposeResult::Failed);
    message->finishWithResult(MessageComposeResult::Sent);  // finished once only
    // The logged numbers are enum values, and the two enums differ: 2 came from Send for mail, but
    // is Failed for a message.
    EXPECT_EQ(finished.log.back(), "message 2");
    EXPECT_EQ(finished.log.size(), 2u);
}

TEST_F(PickersTest, PickersOfferTheirItemsAndPeople) {
    auto screen = std::make_shared<ViewController>();
    setRootViewController(*window, screen);
    Finished finished;
    Driver d;
    ASSERT_TRUE(dev::AssetsLibrary::addToSavedPhotos(fixturePath("vault/jfif-small.jpg")));
    // Party holds just a movie, so it must be missing from the image picker and turn up in the
    // movie picker.
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Party", {fixturePath("media/clip-2s.mp4")}));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Empty", {}));

    // The library source: the albums with something of the kinds offered (images only by
    // default), then an album's items.
    auto picker = std::make_shared<ImagePickerController>();
    picker->setPickerDelegate(&finished);
    screen->presentViewController(picker, true);
    d.wait(0.5);
    EXPECT_TRUE(d.expect("Saved Photos (1)"));
    EXPECT_FALSE(d.expect("Party"));
    EXPECT_FALSE(d.expect("Empty"));
    ASSERT_TRUE(d.tap("Saved Photos (1)")) << d.lastError();
    ASSERT_TRUE(d.tap("jfif-small.jpg")) << d.lastError();
    EXPECT_EQ(finished.log, (std::vector<std::string>{"picked jfif-small.jpg"}));
    ASSERT_TRUE(finished.image);
    EXPECT_EQ(finished.image->pixelWidth(), 48);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // Movies: only the albums that hold some; the movie comes as a copy.
    picker = std::make_shared<ImagePickerController>();
    picker->setPickerDelegate(&finished);
    picker->sourceType = ImagePickerSourceType::PhotoLibrary;
    // Replaces the default kinds, and is set before presenting, so that the list offers Party with
    // its one clip.
    picker->mediaTypes = {MediaTypeMovie};
    screen->presentViewController(picker, true);
    d.wait(0.5);
    ASSERT_TRUE(d.tap("Party (1)")) << d.lastError();
    // The clip's length, two seconds, is shown with the item.
    EXPECT_TRUE(d.expect("0:02"));
    ASSERT_TRUE(d.tap("clip-2s.mp4")) << d.lastError();
    ASSERT_FALSE(finished.movie.empty());
    // Compares the contents, not the paths, because the delegate is given the path of a copy.
    EXPECT_EQ(fnd::FileManager::readFile(finished.movie), fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4")));

    // Denied photos: the system's notice, and Cancel.
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    picker = std::make_shared<ImagePickerController>();
    picker->setPickerDelegate(&finished);
    picker->sourceType = ImagePickerSourceType::SavedPhotosAlbum;
    screen->presentViewController(picker, true);
    d.wait(0.5);
    EXPECT_TRUE(d.expect("This app does not have access to your photos or videos."));
    ASSERT_TRUE(d.tap("Cancel")) << d.lastError();
    EXPECT_EQ(finished.log.back(), "cancelled");
    // Lets the animated dismissal run out before the same screen presents the people picker.
    d.wait(0.5);

    // One person with two entries: property 3, identifier 0 is the phone number, and property 4,
    // identifier 1 the mail address.
    PeoplePickerNavigationController::setPeople({{7, "张三", {{3, 0, "mobile", "13800138000"}, {4, 1, "home", "a@b.c"}}}});
    auto people = std::make_shared<PeoplePickerNavigationController>();
    people->setPeoplePickerDelegate(&finished);
    // Keeps the phone entry and hides the mail address, whose property is 4.
    people->displayedProperties = {3};
    screen->presentViewController(people, false);
    ASSERT_TRUE(d.tap("张三")) << d.lastError();
    EXPECT_FALSE(d.expect("a@b.c"));  // only phone numbers are shown
    ASSERT_TRUE(d.tap("13800138000")) << d.lastError();
    // The log spans all the pickers of this test. The person is reported before the property, and
    // "3/0" is the phone entry's property and identifier.
    EXPECT_EQ(finished.log, (std::vector<std::string>{"picked jfif-small.jpg", "picked clip-2s.mp4", "cancelled", "person 张三",
                                                      "property 3/0"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PickersTest, PasteboardHoldsOneThingAtATime) {
    auto& pb = Pasteboard::generalPasteboard();
    // The general pasteboard is shared, so its count may not start at zero; the test checks the
    // difference.
    long before = pb.changeCount();
    pb.setString("笔记");
    EXPECT_EQ(pb.string(), "笔记");
    EXPECT_TRUE(pb.containsType("public.utf8-plain-text"));
    pb.setData({1, 2}, "com.example.raw");
    // Storing data under another type drops the text, and string() then answers an empty string.
    EXPECT_EQ(pb.string(), "");
    EXPECT_EQ(pb.dataForPasteboardType("com.example.raw"), (fnd::Data{1, 2}));
    // Each of the two writes adds one; the reads between them add nothing.
    EXPECT_EQ(pb.changeCount(), before + 2);
}

}  // namespace

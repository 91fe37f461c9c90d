#pragma once
// Sending notes out of the vault, shared by the notes list and the note editor: the texts they
// send, and the three channels (a text message, an e-mail, the pasteboard) with the alerts that
// report how each went.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UI/MailComposeViewController.h"
#include "UI/MessageComposeViewController.h"

class BasicViewController;

namespace notesharing {
// One note: "title content", "title " or the content; none when both are empty.
std::optional<std::string> editorMessage(const std::string& title, const std::string& content);
// Several notes (title, content), each as "title content", "title" or "content" ending with a line
// break; empty notes add nothing.
std::string listMessage(const std::vector<std::pair<std::string, std::string>>& notes);
}  // namespace notesharing

class NoteSharing : public ui::MailComposeViewControllerDelegate, public ui::MessageComposeViewControllerDelegate {
public:
    explicit NoteSharing(BasicViewController& screen) : screen_(screen) {}
    ~NoteSharing() override;

    void sendBySms(const std::string& body);
    void sendByMail(const std::string& subject, const std::string& body);
    void copyToPasteboard(const std::string& text);
    // The vault exits: an open composer goes without a word.
    void dismissComposers();

    ui::MailComposeViewController* mailVc() const { return mailVc_.get(); }
    ui::MessageComposeViewController* msgVc() const { return msgVc_.get(); }

    void mailComposeControllerDidFinish(ui::MailComposeViewController& vc, ui::MailComposeResult result,
                                        const std::string& error) override;
    void messageComposeViewControllerDidFinish(ui::MessageComposeViewController& vc,
                                               ui::MessageComposeResult result) override;

private:
    BasicViewController& screen_;
    std::shared_ptr<ui::MailComposeViewController> mailVc_;
    std::shared_ptr<ui::MessageComposeViewController> msgVc_;
};

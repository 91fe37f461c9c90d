#include "UI/MailComposeViewController.h"

#include "Foundation/Sandbox.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/StandInScreen.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
struct MailComposerState {
    bool canSend = true;
    std::weak_ptr<MailComposeViewController> current;
};
MailComposerState& mailComposerState() {
    static MailComposerState* s = [] {
        fnd::Sandbox::addResetHook([] { mailComposerState() = MailComposerState{}; });
        return new MailComposerState;
    }();
    return *s;
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The composer's one screen, filled from the composer when it loads.
class MailForm : public StandInScreen {
public:
    explicit MailForm(MailComposeViewController* owner)
        : StandInScreen(systemText("Mail|New Message"), {}, {}), owner_(owner) {}
    void loadView() override {
        std::vector<std::string> lines = {fieldLine("To:", joined(owner_->toRecipients()))};
        if (!owner_->ccRecipients().empty()) lines.push_back(fieldLine("Cc:", joined(owner_->ccRecipients())));
        lines.push_back(fieldLine("Subject:", owner_->subject()));
        for (auto& a : owner_->attachments()) lines.push_back(fieldLine("Attachment:", a.fileName));
        setLines(lines);
        setBody(owner_->messageBody());
        StandInScreen::loadView();
    }

private:
    MailComposeViewController* owner_;
};
}  // namespace

bool MailComposeViewController::canSendMail() { return mailComposerState().canSend; }
void MailComposeViewController::setCanSendMail(bool can) { mailComposerState().canSend = can; }
std::shared_ptr<MailComposeViewController> MailComposeViewController::current() { return mailComposerState().current.lock(); }

MailComposeViewController::MailComposeViewController() {
    auto form = std::make_shared<MailForm>(this);
    form->navigationItem().setLeftBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [this](BarButtonItem&) { finishWithResult(MailComposeResult::Cancelled); }));
    form->navigationItem().setRightBarButtonItem(
        StandInScreen::sendButton([this](BarButtonItem&) { finishWithResult(MailComposeResult::Sent); }));
    setViewControllers({form});
}

void MailComposeViewController::addAttachmentData(const fnd::Data& data, const std::string& mimeType,
                                                  const std::string& fileName) {
    attachments_.push_back({data, mimeType, fileName});
}

void MailComposeViewController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    if (!finished_) mailComposerState().current = std::static_pointer_cast<MailComposeViewController>(shared_from_this());
}

void MailComposeViewController::finishWithResult(MailComposeResult result, const std::string& error) {
    if (finished_) return;
    finished_ = true;
    auto keep = shared_from_this();
    if (mailComposerState().current.lock().get() == this) mailComposerState().current.reset();
    if (delegate_) delegate_->mailComposeControllerDidFinish(*this, result, result == MailComposeResult::Failed ? error : std::string());
}

}  // namespace ui

#include "UI/MessageComposeViewController.h"

#include "Foundation/Sandbox.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/StandInScreen.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
struct MessageComposerState {
    bool canSend = true;
    std::weak_ptr<MessageComposeViewController> current;
};
MessageComposerState& messageComposerState() {
    static MessageComposerState* s = [] {
        fnd::Sandbox::addResetHook([] { messageComposerState() = MessageComposerState{}; });
        return new MessageComposerState;
    }();
    return *s;
}

class MessageForm : public StandInScreen {
public:
    explicit MessageForm(MessageComposeViewController* owner)
        : StandInScreen(systemText("Messages|New Message"), {}, {}), owner_(owner) {}
    void loadView() override {
        std::string to;
        for (auto& r : owner_->recipients()) to += (to.empty() ? "" : ", ") + r;
        setLines({fieldLine("To:", to)});
        setBody(owner_->body());
        StandInScreen::loadView();
    }

private:
    MessageComposeViewController* owner_;
};
}  // namespace

bool MessageComposeViewController::canSendText() { return messageComposerState().canSend; }
void MessageComposeViewController::setCanSendText(bool can) { messageComposerState().canSend = can; }
std::shared_ptr<MessageComposeViewController> MessageComposeViewController::current() { return messageComposerState().current.lock(); }

MessageComposeViewController::MessageComposeViewController() {
    auto form = std::make_shared<MessageForm>(this);
    form->navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [this](BarButtonItem&) { finishWithResult(MessageComposeResult::Cancelled); }));
    form->navigationItem().setLeftBarButtonItem(
        StandInScreen::sendButton([this](BarButtonItem&) { finishWithResult(MessageComposeResult::Sent); }));
    setViewControllers({form});
}

void MessageComposeViewController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    if (!finished_) messageComposerState().current = std::static_pointer_cast<MessageComposeViewController>(shared_from_this());
}

void MessageComposeViewController::finishWithResult(MessageComposeResult result) {
    if (finished_) return;
    finished_ = true;
    auto keep = shared_from_this();
    if (messageComposerState().current.lock().get() == this) messageComposerState().current.reset();
    if (delegate_) delegate_->messageComposeViewControllerDidFinish(*this, result);
}

}  // namespace ui

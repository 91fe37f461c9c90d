#pragma once
// The system's text-message composer, stood in for like the mail composer: Send, Cancel or
// finishWithResult end it; whether texts can be sent is set by tests and the simulator.
#include <memory>
#include <string>
#include <vector>

#include "UI/NavigationController.h"

namespace ui {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController&, MessageComposeResult result) {
        (void)result;
    }
};

class MessageComposeViewController : public NavigationController {
public:
    MessageComposeViewController();
    std::string className() const override { return "MessageComposeViewController"; }

    static bool canSendText();
    static void setCanSendText(bool can);
    static std::shared_ptr<MessageComposeViewController> current();

    MessageComposeViewControllerDelegate* messageComposeDelegate() const { return delegate_; }
    void setMessageComposeDelegate(MessageComposeViewControllerDelegate* d) { delegate_ = d; }  // not owned
    const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> r) { recipients_ = std::move(r); }
    const std::string& body() const { return body_; }
    void setBody(const std::string& b) { body_ = b; }

    void finishWithResult(MessageComposeResult result);
    void viewDidAppear(bool animated) override;

private:
    MessageComposeViewControllerDelegate* delegate_ = nullptr;
    std::vector<std::string> recipients_;
    std::string body_;
    bool finished_ = false;
};

}  // namespace ui

#pragma once
// The system's mail composer, stood in for: it shows what the app filled in and ends with the
// result the user (a test or the simulator) chooses: Send, Cancel, or finishWithResult. Whether
// mail can be sent is set by tests and the simulator.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/NavigationController.h"

namespace ui {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // `error` is empty unless the result is Failed.
    virtual void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                                const std::string& error) {
        (void)result, (void)error;
    }
};

class MailComposeViewController : public NavigationController {
public:
    struct Attachment {
        fnd::Data data;
        std::string mimeType, fileName;
    };

    MailComposeViewController();
    std::string className() const override { return "MailComposeViewController"; }

    static bool canSendMail();
    static void setCanSendMail(bool can);
    // The composer shown last and not finished yet, if any.
    static std::shared_ptr<MailComposeViewController> current();

    MailComposeViewControllerDelegate* mailComposeDelegate() const { return delegate_; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* d) { delegate_ = d; }  // not owned
    void setToRecipients(std::vector<std::string> to) { to_ = std::move(to); }
    void setCcRecipients(std::vector<std::string> cc) { cc_ = std::move(cc); }
    void setBccRecipients(std::vector<std::string> bcc) { bcc_ = std::move(bcc); }
    void setSubject(const std::string& s) { subject_ = s; }
    void setMessageBody(const std::string& body, bool isHTML) { body_ = body, isHTML_ = isHTML; }
    void addAttachmentData(const fnd::Data& data, const std::string& mimeType, const std::string& fileName);

    const std::vector<std::string>& toRecipients() const { return to_; }
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    const std::vector<std::string>& bccRecipients() const { return bcc_; }
    const std::string& subject() const { return subject_; }
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return isHTML_; }
    const std::vector<Attachment>& attachments() const { return attachments_; }

    // Ends the composer with `result`: the delegate hears it (the app dismisses the composer).
    void finishWithResult(MailComposeResult result, const std::string& error = {});
    void viewDidAppear(bool animated) override;

private:
    MailComposeViewControllerDelegate* delegate_ = nullptr;
    std::vector<std::string> to_, cc_, bcc_;
    std::string subject_, body_;
    bool isHTML_ = false;
    std::vector<Attachment> attachments_;
    bool finished_ = false;
};

}  // namespace ui

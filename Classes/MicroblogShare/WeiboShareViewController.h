#pragma once
// The microblog share of a text given by the screen that opens it (the device-care game's score
// board and prize page): the text in the editor, a picture, and a suffix appended to the post but
// never shown or counted. Share kind 0 counts usage event 9000 after a post, kind 1 counts 7012.
#include <memory>
#include <string>

#include "MicroblogShare/MicroblogShareViewController.h"

class WeiboShareViewController : public MicroblogShareViewController {
public:
    static constexpr int kLimit = 125;

    WeiboShareViewController();
    ~WeiboShareViewController() override;
    std::string className() const override { return "WeiboShareViewController"; }

    // The editor shows the text at once when the client is authorised and the editor exists;
    // otherwise on load or after an authorisation.
    void setStrMessage(const std::string& message);
    const std::string& strMessage() const { return strMessage_; }
    // Set before the screen loads: the picture decides the layout.
    void setImgShare(std::shared_ptr<const ui::Image> image);
    std::shared_ptr<const ui::Image> imgShare() const { return imgShare_; }
    void setStrHidden(const std::string& hidden) { strHidden_ = hidden; }
    const std::string& strHidden() const { return strHidden_; }
    void setShareType(int type) { shareType_ = type; }
    int shareType() const { return shareType_; }

    void viewDidLoad() override;
    int limit() const override { return kLimit; }
    std::string postedText(const std::string& typed) const override { return typed + strHidden_; }
    std::optional<std::string> authorisedText() const override { return strMessage_; }
    ui::Rect editorFrame() const override;

protected:
    bool thumbnailRemovable() const override { return imgShare_ != nullptr; }
    void thumbnailWillAppear() override;
    void thumbnailWillDisappear() override;
    std::optional<double> editorHeight(bool candidateBar) const override;
    void didHandOverPost() override;

private:
    std::string strMessage_, strHidden_;
    std::shared_ptr<const ui::Image> imgShare_;
    int shareType_ = 0;
    std::shared_ptr<ui::Button> back_;
};

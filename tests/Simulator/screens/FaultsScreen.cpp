// A screen only the tests reach (--test-screen faults): what the screen check finds, a fixed text
// cut by its frame and a key without a text, and a button "Mend" that puts both right.
#include <memory>

#include "Foundation/Bundle.h"
#include "Simulator.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ViewController.h"

namespace {

class FaultsScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::whiteColor());
        cut_ = label(ui::Rect(20, 60, 100, 20), "Directory Enquiries, every number placed");
        raw_ = label(ui::Rect(20, 100, 280, 20), fnd::localizedString("A key the tables lack"));
        auto mend = std::make_shared<ui::Button>(ui::Rect(20, 160, 120, 40));
        mend->setTitle("Mend");
        mend->setTitleColor(ui::Color::black());
        mend->addTarget(this, [this] {
            cut_->setText(fnd::localizedString("Directory Enquiries"));
            raw_->setText(fnd::localizedString("About"));
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(mend);
    }

private:
    std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        view()->addSubview(l);
        return l;
    }
    std::shared_ptr<ui::Label> cut_, raw_;
};

const bool faultsScreenAdded = [] {
    Simulator::addTestScreen("faults", [] { return std::make_shared<FaultsScreen>(); });
    return true;
}();

}  // namespace

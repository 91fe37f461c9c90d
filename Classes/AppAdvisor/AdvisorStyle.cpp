/*
 * Supplies the colours, labels, cells, panels and screen changes that the advisor's screens have
 * in common. The functions keep no state of their own: the builders return new or reused views for
 * the caller to place, and the others act on the view or navigation controller passed in. Wording
 * comes from the string table through text, so labels follow the phone's language.
 */
#include "AppAdvisor/AdvisorStyle.h"

#include "AppAdvisor/AppDetailViewController.h"
#include "AppAdvisor/SearchViewController.h"
#include "AppShell/Configuration.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "UI/Button.h"
#include "UI/Control.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/Text.h"

namespace advisor {

ui::Color pageBackground() { return ui::Color(0.93, 0.97, 0.98); }
ui::Color darkGrey() { return ui::Color::white(0.2); }
ui::Color grey() { return ui::Color::white(0.42); }
ui::Color lightGrey() { return ui::Color::white(0.97); }
ui::Color orange() { return ui::Color::rgb255(176, 86, 0); }
ui::Color green() { return ui::Color::rgb255(30, 120, 10); }

std::string text(std::string_view key) { return fnd::Bundle::main().localizedString(key); }

std::shared_ptr<ui::Label> makeLabel(double size, const ui::Color& colour, const ui::Rect& frame) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Set the text and font first, since the size is measured from them. The returned edge lets the
// caller line up the next label: a text 40 points wide placed at x 10 returns 50. Text wider than
// 320 points wraps and makes the label taller.
double placeLabel(ui::Label& l, double x, double y) {
    const ui::Size s = ui::sizeWithFont(l.text(), l.font(), ui::Size(320, 2000), ui::LineBreakMode::WordWrap);
    l.setFrame(ui::Rect(x, y, s.width, s.height));
    return x + s.width;
}

// Each star takes up to two half stars from what is left. A score of 7 gives 1, 1, 1, 2, 3;
// anything from 10 up gives five full stars, and 0 or less gives five empty ones.
std::array<int, 5> starLevels(int score) {
    std::array<int, 5> out{};
    for (int& star : out) {
        if (score >= 2) {
            star = 1;
            score -= 2;
        } else if (score == 1) {
            star = 2;
            score = 0;
        } else {
            star = 3;
        }
    }
    return out;
}

bool fourInch() { return SysUtils::screenSize() == 1; }

bool joinsUserExperience() { return Configuration::objectForKey("KeyJoinUserExperience").truth(); }

void showToast(ui::View& in, const std::string& message) {
    auto toast = std::make_shared<CustomAlertView>(message, CustomAlertView::Middle, 2, std::weak_ptr<CustomAlertViewDelegate>(), 2.5,
                                                   std::nullopt, std::vector<std::string>{});
    toast->showInView(in);
}

std::shared_ptr<ui::TableViewCell> noDataCell(ui::TableView& table) {
    static constexpr const char* kIdentifier = "SoftNoDataIdentifier";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    // A cell is created only when the table has none to reuse; the settings below are applied in
    // both cases, so the row looks the same either way.
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->textLabel()->setText(text("NoData"));
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    cell->textLabel()->setTextColor(grey());
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(15));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
}

std::shared_ptr<ui::Control> makeNetworkErrorPanel(const ui::Rect& frame, std::function<void()> tapped) {
    auto panel = std::make_shared<ui::Control>(frame);
    panel->setBackgroundColor(ui::Color::clear());
    // The whole panel is the touch target, and it is passed as a plain pointer so that it holds no
    // owning reference to itself.
    panel->addTarget(panel.get(), std::move(tapped), ui::ControlEventTouchUpInside);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(60, 11, 200, 200));
    picture->setImage(ui::Image::imageNamed("network_error.png"));
    panel->addSubview(picture);
    // The first text of each pair is a string-table key, not the wording shown; the frames are in
    // the panel's own coordinates and do not scale with its size.
    const std::pair<const char*, ui::Rect> lines[] = {{"Net work error", ui::Rect(60, 200, 200, 50)}, {"Tap to refresh", ui::Rect(30, 242, 260, 21)}};
    for (const auto& [key, f] : lines) {
        auto label = std::make_shared<ui::Label>(f);
        label->setText(text(key));
        label->setBackgroundColor(ui::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::fontWithName("System Bold", 17));
        label->setTextColor(darkGrey());
        panel->addSubview(label);
    }
    return panel;
}

// Sets only the look. The caller still has to give the button its frame and its action.
void styleDownloadButton(ui::Button& button) {
    button.setBackgroundImage(ui::Image::imageNamed("button_download_normal.png"));
    button.setBackgroundImage(ui::Image::imageNamed("button_download_click.png"), ui::ControlStateHighlighted);
    button.setImage(ui::Image::imageNamed("button_download_icon.png"));
    button.setTitle(text("DownloadData"));
    button.setTitleColor(ui::Color::whiteColor());
    button.titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
    // Four points between the arrow and the word, the pair still centred.
    button.setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 4});
    button.setTitleEdgeInsets(ui::EdgeInsets{0, 4, 0, 0});
}

// Passes a null screen through as a null result, which pushDetails and pushSearch accept and
// answer by doing nothing, so the calls can be chained without checks.
ui::NavigationController* navigationOf(ui::ViewController* screen) { return screen ? screen->navigationController() : nullptr; }

void pushDetails(ui::NavigationController* nav, int appId) {
    if (!nav) return;
    auto details = std::make_shared<AppDetailViewController>();
    // The ID is set before the push, so the screen already knows its application when it loads.
    details->setAppId(appId);
    nav->pushViewController(details, true);
}

void pushSearch(ui::NavigationController* nav) {
    if (nav) nav->pushViewController(std::make_shared<SearchViewController>(), true);
}

}  // namespace advisor

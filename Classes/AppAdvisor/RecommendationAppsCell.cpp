/*
 * Fills three fixed columns from a bundled list and acts on a tap by column number. The list is
 * read once for the icons and names and again at each tap, so the cell keeps no copy; a column's
 * number is its position in that list. A tap tries the application's own URL scheme before the
 * store.
 */
#include "AppAdvisor/RecommendationAppsCell.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"

namespace {
// A list that is absent or cannot be read becomes an empty value, so callers need no separate
// failure path.
fnd::Value companionApps() {
    const std::string path = fnd::Bundle::main().pathForResource("OtherApp", "plist");
    return path.empty() ? fnd::Value() : fnd::plist::readFile(path).value_or(fnd::Value());
}
}  // namespace

std::shared_ptr<RecommendationAppsCell> RecommendationAppsCell::recommendationAppsCell() { return std::make_shared<RecommendationAppsCell>(); }

RecommendationAppsCell::RecommendationAppsCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    const fnd::Value apps = companionApps();
    for (int k = 0; k < 3; ++k) {
        // Columns are 100 points apart: icons at 22, 122 and 222, names at 5, 105 and 205, which
        // puts both centres near 50 in the first column.
        auto b = std::make_shared<ui::Button>(ui::Rect(22 + 100.0 * k, 8, 57, 57));
        b->setImage(ui::Image::imageNamed(apps[k]["Icon"].asString("list_icon_50.png")));
        // k is captured by value, so each button keeps its own column number after the loop moves
        // on.
        b->addTarget(this, [this, k] { visitApp(k); }, ui::ControlEventTouchUpInside);
        contentView().addSubview(b);
        buttons_[std::size_t(k)] = b;
        auto l = std::make_shared<ui::Label>(ui::Rect(5 + 100.0 * k, 68, 90, 18));
        l->setText(apps[k]["Name"].asString(""));
        l->setFont(ui::Font::systemFontOfSize(13));
        l->setTextColor(advisor::darkGrey());
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setBackgroundColor(ui::Color::clear());
        contentView().addSubview(l);
        labels_[std::size_t(k)] = l;
    }
}

void RecommendationAppsCell::visitApp(int index) {
    const fnd::Value app = companionApps()[index];
    auto& application = ui::Application::sharedApplication();
    const std::string scheme = app["URL scheme"].asString("");
    // The scheme is listed without its separator, so "://" is added both to ask and to open.
    if (!scheme.empty() && application.canOpenURL(scheme + "://")) {
        application.openURL(scheme + "://");
        return;
    }
    if (settingViewController_) return;
    const std::string id = app["ID"].asString("");
    // Without an ID there is no store page to name, and the tap does nothing.
    if (id.empty()) return;
    application.openURL("itms-apps://" + fnd::Bundle::main().settingString("AppStoreHost") + "/WebObjects/MZStore.woa/wa/viewSoftware?id=" + id);
}

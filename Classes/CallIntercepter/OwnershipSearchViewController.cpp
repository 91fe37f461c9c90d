#include "CallIntercepter/OwnershipSearchViewController.h"

#include "CallIntercepter/NumberLocation.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableViewCell.h"

OwnershipSearchViewController::OwnershipSearchViewController() : RZCustomTableViewController(ui::TableViewStyle::Grouped) {}

OwnershipSearchViewController::~OwnershipSearchViewController() {
    if (mySearchBar_) mySearchBar_->setDelegate(nullptr);
}

void OwnershipSearchViewController::viewDidLoad() {
    RZCustomTableViewController::viewDidLoad();
    setTitle(fnd::localizedString("Area Enquiry"));
    const double height = view()->bounds().height();
    tableView()->setBackgroundColor(ui::Color::clear());
    tableView()->setBackgroundView(nullptr);
    tableView()->setFrame(ui::Rect(0, 44, 320, height - 44));
    mySearchBar_ = std::make_shared<ui::SearchBar>(ui::Rect(0, 0, view()->bounds().width(), ui::SearchBar::kHeight));
    mySearchBar_->setDelegate(this);
    mySearchBar_->setPlaceholder(fnd::localizedString("Please Enter Mobile Phone Number"));
    mySearchBar_->setKeyboardType(ui::KeyboardType::PhonePad);
    view()->addSubview(mySearchBar_);
    mySearchBar_->becomeFirstResponder();
}

void OwnershipSearchViewController::viewWillAppear(bool animated) {
    RZCustomTableViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setTitle(title());
}

void OwnershipSearchViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
    provinceString.reset();
    cityString.reset();
    operatorString.reset();
    if (fnd::text::utf16Length(text) > 2) {
        std::string province, city, provider;
        if (lookupNumberLocation(text, &province, &city, &provider) == 1) {
            provinceString = province;
            cityString = city;
            operatorString = provider;
        }
        auto empty = [](const std::optional<std::string>& s) { return !s || s->empty(); };
        if (empty(provinceString) && !empty(cityString)) {
            provinceString = cityString;
        } else if (empty(provinceString) && empty(cityString) && empty(operatorString)) {
            const std::string unknown = fnd::localizedString("Unknown");
            provinceString = cityString = operatorString = unknown;
        }
    }
    tableView()->reloadData();
}

void OwnershipSearchViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) { bar.resignFirstResponder(); }

std::shared_ptr<ui::TableViewCell> OwnershipSearchViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    static const std::string kIdentifier = "NumberSearchViewCell";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    }
    static const char* const kCaptions[] = {"Province:", "City:", "Provider:"};
    const std::optional<std::string>* values[] = {&provinceString, &cityString, &operatorString};
    if (ip.row >= 0 && ip.row < 3) {
        cell->textLabel()->setText(fnd::localizedString(kCaptions[ip.row]));
        cell->detailTextLabel()->setText(values[ip.row]->value_or(""));
    }
    return cell;
}

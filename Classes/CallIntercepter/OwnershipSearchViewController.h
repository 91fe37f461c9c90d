#pragma once
// The area enquiry: a number typed into the search bar gives its province, city and provider.
#include <memory>
#include <optional>
#include <string>

#include "TrelvaneWorks/RZCustomTableViewController.h"
#include "UI/SearchBar.h"

class OwnershipSearchViewController : public RZCustomTableViewController, public ui::SearchBarDelegate {
public:
    OwnershipSearchViewController();
    ~OwnershipSearchViewController() override;
    std::string className() const override { return "OwnershipSearchViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    const std::shared_ptr<ui::SearchBar>& mySearchBar() const { return mySearchBar_; }
    // The last look-up's results; none until a look-up.
    std::optional<std::string> provinceString, cityString, operatorString;

private:
    std::shared_ptr<ui::SearchBar> mySearchBar_;
};

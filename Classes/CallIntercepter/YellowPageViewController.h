#pragma once
// One yellow-page list: service numbers of a category read from the bundle; a row offers a call.
#include <memory>
#include <string>
#include <vector>

#include "CallIntercepter/CIPopupGuard.h"
#include "CallIntercepter/YellowPageFile.h"
#include "TrelvaneWorks/RZCustomTableViewController.h"
#include "UI/ActionSheet.h"

class YellowPageViewController : public RZCustomTableViewController, public ui::ActionSheetDelegate {
public:
    YellowPageViewController();
    ~YellowPageViewController() override;
    std::string className() const override { return "YellowPageViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Fills listData from the category's file.
    void loadData();
    // The file of a menu title: "piao" for "Tickets" and for any title of no category.
    static std::string fileForTitle(const std::string& title);
    // Open "tel://" or "sms://" with the number of the row last touched.
    void doTel();
    void doSms();

    int numberOfRowsInSection(ui::TableView&, int) override { return int(listData.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    // The localised menu title that chose the list.
    std::string titleString;
    std::vector<YellowPageEntry> listData;
    int focusIndex = -1;
    // Flight-ticket mode: a ticket list without its first three entries, titled "机票预定".
    bool onlyFlightTicket = false;

private:
    // The number of the row last touched: the one a call uses.
    std::string focusNumber_;
    CIPopupGuard popups_;
};

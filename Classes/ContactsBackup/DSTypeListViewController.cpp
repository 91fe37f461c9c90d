/*
 * Shows the rows of the shared type list in a table and gives subclasses static lookups from a row
 * number to its type number and texts. Row numbers follow the order of the list, so they mean
 * something only against typeRows(). A tap leaves its index in lastSeletedIndex_, which
 * viewWillAppear may use later to clear the selection.
 */
#include "ContactsBackup/DSTypeListViewController.h"

#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "Foundation/Bundle.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/View.h"

DSTypeListViewController::DSTypeListViewController(ui::TableViewStyle style)
    : table_(std::make_shared<ui::TableView>(ui::Rect(), style)) {
    table_->setBackgroundColor(ui::Color::clear());
}

// The table keeps bare pointers to this controller and is shared with the view, so it may outlive
// it.
DSTypeListViewController::~DSTypeListViewController() {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
}

const fnd::Array& DSTypeListViewController::typeRows() {
    return DSTransferTypeConfigration::sharedTransferTypeConfigration().configrationArray();
}

const fnd::Value& DSTypeListViewController::typeRow(int row) {
    // Static because the method returns a reference; a negative row ends here too.
    static const fnd::Value kNone;
    const fnd::Array& rows = typeRows();
    return row >= 0 && std::size_t(row) < rows.size() ? rows[std::size_t(row)] : kNone;
}

int DSTypeListViewController::typeIdAt(int row) { return int(typeRow(row)["ID"].asInt(0)); }

std::string DSTypeListViewController::typeText(const fnd::Value& row, const char* key) {
    return fnd::localizedString(row[key].asString(""));
}

void DSTypeListViewController::viewDidLoad() {
    table_->setFrame(ui::Rect(0, 0, 320, 460));
    table_->setDataSource(this);
    table_->setDelegate(this);
    view()->addSubview(table_);
}

void DSTypeListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // In this mode the row stays selected until the user comes back to the list.
    if (clearsSelectionTime == kClearsOnAppear && lastSeletedIndex_) table_->deselectRowAtIndexPath(*lastSeletedIndex_, animated);
    if (auto* nav = navigationController()) nav->setTitle(title());
}

int DSTypeListViewController::numberOfRowsInSection(ui::TableView&, int) { return int(typeRows().size()); }

std::shared_ptr<ui::TableViewCell> DSTypeListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "Cell");
    // A dequeued cell still shows its former row, so the texts and the icon are set on each call.
    const fnd::Value& row = typeRow(indexPath.row);
    cell->textLabel()->setText(typeText(row, "Title"));
    cell->detailTextLabel()->setText(typeText(row, "Description"));
    cell->imageView()->setImage(ui::Image::imageNamed(row["Icon"].asString("")));
    return cell;
}

void DSTypeListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    if (clearsSelectionTime == kClearsAtOnce) table.deselectRowAtIndexPath(indexPath, true);
    lastSeletedIndex_ = indexPath;
}

/*
 * Supplies form tables with titled text rows and reads the typed texts back. Loading the view
 * stores the titles, and the row count and the cells are then served from that stored list.
 * Screens built on this call the base cellForRowAtIndexPath first and adjust the cell it returns.
 * The weak password check stands apart and needs no screen.
 */
#include "AccountCentre/UCListViewController.h"

#include <algorithm>

#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
// Far beyond any list of passwords; a bigger file is not read.
constexpr std::uint64_t kWeakPasswordFileLimit = 1u << 20;
}  // namespace

void UCListViewController::viewDidLoad() {
    UCWebServiceController::viewDidLoad();
    // The virtual call picks the concrete screen's titles. A screen calls this base method before
    // building its table, so that the rows are known by then.
    setArrayTxtfIndicators(arrayTxtfIndicators());
}

// The file is read anew at each call and nothing is cached.
std::optional<std::vector<std::string>> UCListViewController::getWeakPasswords() {
    const std::string path = fnd::path::join(fnd::Bundle::main().path(), "UserCenterResources.bundle/WeakPassword");
    auto text = fnd::FileManager::readText(path, kWeakPasswordFileLimit);
    if (!text) return std::nullopt;
    return fnd::text::split(*text, ",");
}

bool UCListViewController::isWeakPassword(const std::string& password) {
    auto weak = getWeakPasswords();
    // Entries must match whole and in the same case: a listed "abc123" does not catch "Abc123".
    return weak && std::find(weak->begin(), weak->end(), password) != weak->end();
}

void UCListViewController::dressFormTable(ui::TableView& table) {
    table.setDataSource(this);
    table.setBackgroundColor(ui::Color::clear());
    table.separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table.setScrollEnabled(false);
    table.rowHeight = UCStepViewCell::kRowHeight;
}

int UCListViewController::numberOfRowsInSection(ui::TableView&, int) { return int(txtfIndicators_.size()); }

std::shared_ptr<ui::TableViewCell> UCListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
    auto cell = std::make_shared<UCStepViewCell>();
    cell->textField().setDelegate(this);
    // Asks the table's source rather than counting the stored titles, so that a screen with its
    // own row counts per section still gets the right pictures.
    const int rows = table.dataSource() ? table.dataSource()->numberOfRowsInSection(table, indexPath.section) : 1;
    // A single row gets the full frame; three rows get top, middle and down in that order.
    const char* picture = indexPath.row == 0 ? (rows < 2 ? "table_full.png" : "table_top.png")
                                             : (indexPath.row == rows - 1 ? "table_down.png" : "table_m.png");
    cell->imgvBg().setImage(kit::stretchable(ui::Image::imageNamed(picture), 8, 0));
    cell->textField().setSecureTextEntry(false);
    // A row without a stored title keeps its label as the cell made it. A negative row turns into
    // a huge unsigned index and fails the same test.
    const std::size_t index = indicatorIndex(indexPath);
    if (index < txtfIndicators_.size()) cell->titleLabel().setText(txtfIndicators_[index]);
    return cell;
}

// Null when the table has no cell for the row or it is of another class. The pointer does not own
// the cell, so it is for immediate use.
UCStepViewCell* UCListViewController::cellAt(ui::TableView& table, ui::IndexPath indexPath) {
    return dynamic_cast<UCStepViewCell*>(table.cellForRowAtIndexPath(indexPath).get());
}

std::string UCListViewController::fieldText(ui::TableView& table, ui::IndexPath indexPath) {
    UCStepViewCell* cell = cellAt(table, indexPath);
    // A missing cell reads like an empty field, so a caller's test for empty input covers both.
    return cell ? cell->textField().text() : std::string();
}

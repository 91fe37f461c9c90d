/*
 * Shows the photo albums that can take the selected pictures and moves them once the user
 * confirms. The rows are read once, in viewDidLoad, so the current album and the pictures must be
 * set before the view loads. Tapping a row only asks; the table's selection then carries the
 * choice to the alert's handler, which looks the album up again through albumAt. Closing that
 * alert leaves the screen whichever button was pressed.
 */
#include "ZadiviDav/Controllers/AlbumChooseViewController.h"

#include <any>

#include "Foundation/Format.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableViewCell.h"
#include "UI/Text.h"
#include "ZadiviDav/Controllers/ImageShowViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Views/Base/BaseListView.h"

namespace {
using namespace vaultscreens;
constexpr const char* kChooseAlbumCellIdentifier = "SafeBoxChooseAlbumCellIdentifier";
constexpr double kNameX = 65, kLabelY = 19, kCountGap = 10, kLongestName = 250;
constexpr int kCoverThumbnailType = 2;

// The frame is only a starting one: cellForRowAtIndexPath fits both labels to their text for each
// row, and tells them apart by tag.
std::shared_ptr<ui::Label> chooseLabel(int tag, const ui::Color& color) {
    auto l = std::make_shared<ui::Label>(ui::Rect(kNameX, kLabelY, 285, 19));
    l->setTag(tag);
    l->setFont(ui::Font::boldSystemFontOfSize(17));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}
}  // namespace

void AlbumChooseViewController::viewDidLoad() {
    SafeBoxTableViewController::viewDidLoad();
    BaseListView& v = listView();
    v.setUpTitle(text("Choose Album"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    v.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    btnBtm().removeFromSuperview();
    v.imgvBtm().setHidden(true);
    // With the bottom button and bar out of the way, the table takes the full height below the top
    // bar.
    v.tableView().setFrame(ui::Rect(0, ZadiviDavTopBarBaseView::kTopBarHeight, 320, v.bounds().height() - ZadiviDavTopBarBaseView::kTopBarHeight));
    v.tableView().rowHeight = kRowHeight;
    items().clear();
    // A read that gives nothing leaves an empty list rather than an error.
    for (const auto& album : vaultData()
                                 .getAllDirectoriesWithFileType(SafeBoxFileType::kPicture, vaultData().isSortedByAscending(), dirId_)
                                 .value_or(SafeBoxDataProvider::Objects{}))
        items().emplace_back(album);
}

// Null for a row outside the list, which the callers take as nothing to do. The cast throws for an
// item of another type, so items() must hold nothing but ObjectPtr here.
store::ObjectPtr AlbumChooseViewController::albumAt(int row) {
    if (row < 0 || row >= int(items().size())) return nullptr;
    return std::any_cast<store::ObjectPtr>(items()[std::size_t(row)]);
}

std::shared_ptr<ui::TableViewCell> AlbumChooseViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCellWithIdentifier(kChooseAlbumCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kChooseAlbumCellIdentifier);
        auto cover = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kRowHeight, kRowHeight));
        cover->setTag(kCoverTag);
        cell->contentView().addSubview(cover);
        cell->contentView().addSubview(chooseLabel(kNameTag, ui::Color::black()));
        cell->contentView().addSubview(chooseLabel(kCountTag, ui::Color(127 / 255.0, 127 / 255.0, 127 / 255.0, 1)));
    }
    const auto album = albumAt(ip.row);
    if (!album) return cell;
    // Found by tag, so a new cell and a reused one are filled in the same way.
    auto* cover = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kCoverTag));
    auto* name = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kNameTag));
    auto* count = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kCountTag));
    const std::int64_t id = album->valueForKey("dirId").asInt(0);
    std::shared_ptr<const ui::Image> picture;
    // The key as it is now: nothing is deciphered once the vault locked.
    if (auto key = vaultData().defaultAudioName())
        picture = imageWithName(vaultData().getLastestPicNameWithDirId(id), *key, kCoverThumbnailType, nullptr);
    // Set even without a picture, or a reused cell would go on showing another album's cover.
    cover->setImage(picture ? picture : ui::Image::imageFromBundleFile("bg_default_album_icon.png"));

    const std::string title = album->valueForKey("dirName").asString("");
    const std::string counted = fnd::format("(%d)", {long(vaultData().getTotalPicsWithDirId(id))});
    const ui::Size countSize = ui::sizeWithFont(counted, count->font(), ui::Size{kLongestName, 18});
    // The name gives way to the count, which stays whole on the row 10 points after it.
    const double room = cell->contentView().bounds().width() - kNameX - kCountGap - countSize.width;
    // On a 320-point row with a count 30 wide, room is 320 - 65 - 10 - 30 = 215. A name 300 wide
    // is cut to 215, so the count starts at 65 + 10 + 215 = 290 and ends exactly at 320.
    const ui::Size nameSize = ui::sizeWithFont(title, name->font(), ui::Size{std::min(kLongestName, room), 19}, name->lineBreakMode());
    name->setFrame(ui::Rect(kNameX, kLabelY, std::min({nameSize.width, kLongestName, room}), nameSize.height));
    name->setText(title);
    // Placed from the name's final frame, so the name has to be laid out first.
    count->setFrame(ui::Rect(kNameX + kCountGap + name->frame().width(), kLabelY, countSize.width, countSize.height));
    count->setText(counted);
    return cell;
}

void AlbumChooseViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    const auto album = albumAt(ip.row);
    if (!album) return;
    showAlertViewWithMessage(fnd::format(text("Do you want to move the selected %d photos to %@ ?"),
                                         {long(arrayPicInfos_.size()), album->valueForKey("dirName").asString("")}),
                             text("Move Photos"), this, text("OK"), text("Cancel"), 0);
}

void AlbumChooseViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Other alerts can report to this same method; only the confirmation may move photos or close
    // the screen.
    if (&alert != alertSingle()) return;
    auto* nav = navigationController();
    const auto selected = listView().tableView().indexPathForSelectedRow();
    const auto album = selected ? albumAt(selected->row) : nullptr;
    // The first button confirms. Without a selected row there is no target album, and nothing is
    // moved.
    if (buttonIndex == 0 && album) {
        if (!arrayPicInfos_.empty()) vaultData().changePics(arrayPicInfos_, album->valueForKey("dirId").asInt(0));
        if (nav)
            for (const auto& screen : nav->viewControllers())
                if (auto* grid = dynamic_cast<ImageShowViewController*>(screen.get())) {
                    // Only the first grid found in the navigation stack is marked.
                    grid->setDataChanged(true);
                    break;
                }
    }
    if (nav) nav->popViewControllerAnimated(true);
}

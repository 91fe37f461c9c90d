#pragma once
// What the tests of the vault's albums, viewer, grids and adding share: albums and photos stored
// through the data layer, the screens pushed as the vault pushes them, taps on grid items, and
// the popups' texts.
#include <algorithm>
#include <string>
#include <vector>

#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "MediaScreenTest.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/AlertView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/View.h"
#include "ZadiviDav/Controllers/ImageShowViewController.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

class AlbumScreenTest : public MediaScreenTest {
protected:
    static constexpr const char* kDefaultAlbum = "我的相册";
    // The default album, as the app makes it at launch.
    void SetUp() override {
        MediaScreenTest::SetUp();
        ASSERT_EQ(vault().createDefaultDirectory(kDefaultAlbum, SafeBoxFileType::kPicture), 0);
        advance(1);
    }
    // A new photo album; its id.
    std::int64_t makeAlbum(const std::string& name) {
        EXPECT_EQ(vault().createDirectory(name, SafeBoxFileType::kPicture), 0);
        advance(1);
        for (const auto& a : albums())
            if (a->valueForKey("dirName").asString("") == name) return a->valueForKey("dirId").asInt(-1);
        return -1;
    }
    static SafeBoxDataProvider::Objects albums() {
        return vault().getAllDirectoriesWithFileType(SafeBoxFileType::kPicture, true).value_or(SafeBoxDataProvider::Objects{});
    }
    store::ObjectPtr album(std::int64_t id) {
        for (const auto& a : albums())
            if (a->valueForKey("dirId").asInt(-1) == id) return a;
        return nullptr;
    }
    // The file names of a grid's items, in its order.
    static std::vector<std::string> itemNames(const MediaListViewController& grid) {
        std::vector<std::string> names;
        for (const auto& item : grid.itemInfos()) names.push_back(item->valueForKey("fileName").asString(""));
        return names;
    }
    // `n` photos of distinct widths stored in an album, one after another on the clock (so that
    // their order is their creation order).
    void storePhotos(std::int64_t dirId, int n, int firstWidth = 40) {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(vault().addPicWithData(jpeg(firstWidth + i, 30), jpeg(16, 16), dirId, 2), 0);
            advance(1);
        }
    }
    static void removeAllPhotos(std::int64_t dirId) {
        vault().removePics(vault().getAllPicsWithDirId(dirId, true).value_or(SafeBoxDataProvider::Objects{}));
    }
    std::vector<std::string> photoNames(std::int64_t dirId) {
        std::vector<std::string> names;
        for (const auto& p : vault().getAllPicsWithDirId(dirId, true).value_or(SafeBoxDataProvider::Objects{}))
            names.push_back(p->valueForKey("fileName").asString(""));
        return names;
    }
    static bool pictureFilesExist(const std::string& name) {
        return fnd::FileManager::fileExists(fnd::path::join(imageFolderPath(), name)) ||
               fnd::FileManager::fileExists(fnd::path::join(imageFullScreenFolderPath(), name)) ||
               fnd::FileManager::fileExists(fnd::path::join(imageThumbFolderPath(), name));
    }

    std::shared_ptr<ImageShowViewController> openGrid(std::int64_t dirId) {
        auto grid = std::make_shared<ImageShowViewController>();
        grid->setDirInfos(album(dirId));
        push(grid);
        window->layoutIfNeeded();
        return grid;
    }
    // Touches grid item `item`, its row scrolled into view first.
    void tapItem(MediaListViewController& grid, int item) {
        ui::TableView& table = grid.mediaListView().tableViewImage();
        table.scrollToRowAtIndexPath({0, item / 4}, ui::TableViewScrollPosition::None, false);
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<AlbumContentsCell>(table.cellForRowAtIndexPath({0, item / 4}));
        ASSERT_TRUE(cell);
        tap(centreOf(*cell->arrayThumbs()[std::size_t(item % 4)]));
    }
    static void press(ui::View& button) { ASSERT_TRUE(ui::Driver().tap(button)); }

    // The text of the loading layer's indicator, when it shows.
    static std::string loadingText(ui::ViewController& screen) {
        auto* layer = screen.view()->viewWithTag(BasicViewController::kLoadingLayerTag);
        if (!layer || layer->isHidden()) return {};
        auto* indicator = dynamic_cast<IndicatorView*>(layer->viewWithTag(BasicViewController::kLoadingIndicatorTag));
        return indicator && indicator->lblIndicator() ? indicator->lblIndicator()->text() : std::string();
    }
    // The message of the newest shown alert.
    static std::string alertMessage() {
        auto shown = ui::PopupView::shownPopups();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (auto* a = dynamic_cast<ui::AlertView*>(it->get())) return a->message();
        return {};
    }
};

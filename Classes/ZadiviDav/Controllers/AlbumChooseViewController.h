#pragma once
// Moving photos to another album: the list of the other photo albums, each with its cover, name
// and count. A chosen album asks for confirmation; then the photos change album (their files stay
// where they are), the photo grid below is told to read its album again, and the screen goes back.
#include <cstdint>
#include <vector>

#include "Store/ManagedObject.h"
#include "ZadiviDav/Controllers/SafeBoxTableViewController.h"

class AlbumChooseViewController : public SafeBoxTableViewController, public ui::AlertViewDelegate {
public:
    static constexpr double kRowHeight = 56;
    static constexpr int kCoverTag = 100, kNameTag = 101, kCountTag = 102;

    std::string className() const override { return "AlbumChooseViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    // The album the photos are in now (left out of the list), and the photos to move.
    std::int64_t dirId() const { return dirId_; }
    void setDirId(std::int64_t dirId) { dirId_ = dirId; }
    void setArrayPicInfos(std::vector<store::ObjectPtr> pictures) { arrayPicInfos_ = std::move(pictures); }

    void viewDidLoad() override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    store::ObjectPtr albumAt(int row);

    std::int64_t dirId_ = 0;
    std::vector<store::ObjectPtr> arrayPicInfos_;
};

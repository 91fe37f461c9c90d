#pragma once
// A row of an application in the advisor's lists: icon, name, fee badge with the price or the fee
// kind, size and a five-star rating.
#include <array>
#include <memory>
#include <string>

#include "AppAdvisor/AppList.h"
#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class ContentTableViewCell : public ui::TableViewCell {
public:
    ContentTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ContentTableViewCell"; }

    void setup(const std::shared_ptr<AppList>& record);
    // Queued after the other fields: the stars of the record's score.
    void setStars();
    // Fills the row from a dictionary ("freetype", "name", "downloadtimes", "size", "imagename",
    // "score"); nothing calls it.
    void setUpWithDefaultData(const fnd::Value& dictionary);

    int freeType() const { return freeType_; }
    const std::shared_ptr<AppList>& appItem() const { return appItem_; }
    ui::ImageView& softImage() const { return *softImage_; }
    ui::ImageView& priceImage() const { return *priceImage_; }
    ui::Label& nameLabel() const { return *nameLabel_; }
    ui::Label& priceLabel() const { return *priceLabel_; }
    ui::Label& sizeLabel() const { return *sizeLabel_; }
    ui::Label& downloadLabel() const { return *downloadLabel_; }
    ui::ImageView& star(int k) const { return *starsArray_[std::size_t(k)]; }

protected:
    // A favourites row shows its price in colour without the badge.
    virtual bool isFavouriteRow() const { return false; }
    void showStars(int score);

    int freeType_ = 2;
    std::array<std::shared_ptr<ui::ImageView>, 5> starsArray_;
    std::shared_ptr<ui::Label> nameLabel_, downloadLabel_, priceLabel_, sizeLabel_, scoreLabel_;
    std::shared_ptr<ui::ImageView> softImage_, priceImage_;
    std::shared_ptr<AppList> appItem_;
};

class FavContentTableViewCell;
class RZFavDeleteDelegate {
public:
    virtual ~RZFavDeleteDelegate() = default;
    virtual void deleteItem(FavContentTableViewCell& cell) = 0;
};

// A favourite: a download button (the store page) and, in delete mode, a delete button in place
// of the price.
class FavContentTableViewCell : public ContentTableViewCell {
public:
    FavContentTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "FavContentTableViewCell"; }

    void SetEditStyle(bool deleteMode, bool animated);
    void onDownloadButtonTouched();
    void onDeleteButtonTouched();
    ui::Button& downbutton() const { return *downbutton_; }
    ui::Button& deletebutton() const { return *deletebutton_; }
    void setDeletedelegate(RZFavDeleteDelegate* d) { deletedelegate_ = d; }

protected:
    bool isFavouriteRow() const override { return true; }

private:
    std::shared_ptr<ui::Button> downbutton_, deletebutton_;
    RZFavDeleteDelegate* deletedelegate_ = nullptr;
};

// A category: its count badge, name and banner.
class CatList;
class AlbumTableViewCell : public ui::TableViewCell {
public:
    AlbumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "AlbumTableViewCell"; }
    void setupdata(const std::shared_ptr<CatList>& category);
    const std::shared_ptr<CatList>& appItem() const { return appItem_; }
    ui::Label& numLabel() const { return *numLabel_; }
    ui::Label& nameLabel() const { return *nameLabel_; }
    ui::ImageView& softImage() const { return *softImage_; }

private:
    std::shared_ptr<ui::ImageView> numbackImage_, softImage_;
    std::shared_ptr<ui::Label> numLabel_, nameLabel_;
    std::shared_ptr<CatList> appItem_;
};

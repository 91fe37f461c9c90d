#include "UI/ImagePickerController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "Device/AssetsLibrary.h"
#include "Device/Picture.h"
#include "Device/VideoReader.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Uuid.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/Screen.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"
#include "UI/SystemText.h"

namespace ui {

const char* const MediaTypeImage = "public.image";
const char* const MediaTypeMovie = "public.movie";

namespace {
struct State {
    std::map<ImagePickerSourceType, bool> available{
        {ImagePickerSourceType::PhotoLibrary, true}, {ImagePickerSourceType::Camera, true}, {ImagePickerSourceType::SavedPhotosAlbum, true}};
    std::vector<std::string> shots;  // files, oldest first
    std::weak_ptr<ImagePickerController> current;
};
State& state() {
    static State* s = [] {
        fnd::Sandbox::addResetHook([] { state() = State{}; });
        return new State;
    }();
    return *s;
}

// The picker's thumbnails: 75 points, 4 apart, four a row.
constexpr double kCell = 75, kGap = 4;
constexpr std::size_t kCopyChunk = 1 << 20;
const char* const kDeniedLines[] = {"This app does not have access to your photos or videos.",
                                    "You can enable access in Privacy Settings."};

bool offers(const std::vector<std::string>& types, const char* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

dev::AssetsFilter filterFor(const std::vector<std::string>& types) {
    const bool images = offers(types, MediaTypeImage), movies = offers(types, MediaTypeMovie);
    return images && !movies ? dev::AssetsFilter::AllPhotos : movies && !images ? dev::AssetsFilter::AllVideos : dev::AssetsFilter::AllAssets;
}

std::string clockText(double seconds) {
    const long s = std::isfinite(seconds) && seconds > 0 && seconds < 1e9 ? std::lround(seconds) : 0;
    return s >= 3600 ? fnd::format("%ld:%02ld:%02ld", {s / 3600, s / 60 % 60, s % 60}) : fnd::format("%ld:%02ld", {s / 60, s % 60});
}

// What the delegate receives: a photo's picture, or a movie copied into tmp as the phone hands it.
ImagePickerMediaInfo infoFor(const dev::Asset& asset) {
    ImagePickerMediaInfo info;
    info.title = asset.title();
    info.referenceURL = asset.url();
    const dev::AssetRepresentation rep = asset.defaultRepresentation();
    if (asset.type() == dev::AssetType::Photo) {
        info.mediaType = MediaTypeImage;
        Image::Bytes bytes(std::size_t(rep.size()));
        if (!bytes.empty() && rep.getBytes(bytes.data(), 0, bytes.size(), nullptr) == bytes.size())
            info.originalImage = Image::imageWithData(bytes);
        return info;
    }
    info.mediaType = MediaTypeMovie;
    const std::string path = fnd::Sandbox::tmp() + "/trim." + fnd::makeUuidString() + ".MOV";
    auto out = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Write, true);
    std::vector<std::uint8_t> chunk(kCopyChunk);
    bool ok = bool(out);
    for (std::uint64_t at = 0; ok && at < rep.size();) {
        dev::AssetsError error;
        const std::size_t n = rep.getBytes(chunk.data(), at, chunk.size(), &error);
        ok = n > 0 && out->write(chunk.data(), n);
        at += n;
    }
    if (out) out->close();
    if (ok)
        info.mediaURL = path;
    else
        fnd::FileManager::removeItem(path);
    return info;
}

void addCancelButton(ViewController& page, ImagePickerController* picker) {
    page.navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [picker](BarButtonItem&) { picker->cancel(); }));
}

// What a shot's file is, by its content.
enum class ShotKind { Photo, Movie, None };
ShotKind shotKind(const std::string& file) {
    auto handle = fnd::FileHandle::open(file, fnd::FileHandle::Mode::Read);
    if (!handle) return ShotKind::None;
    const auto head = handle->read(16);
    if (!head) return ShotKind::None;  // a shot that does not read is not handed over as anything
    if (dev::isJPEG(head->data(), head->size()) || dev::isPNG(head->data(), head->size())) return ShotKind::Photo;
    return dev::VideoReader::open(file) ? ShotKind::Movie : ShotKind::Photo;
}

bool offersKind(const std::vector<std::string>& types, ShotKind kind) {
    return kind == ShotKind::Photo ? offers(types, MediaTypeImage) : kind == ShotKind::Movie && offers(types, MediaTypeMovie);
}

// The queued shot the picker would take next, or -1.
int nextShot(const std::vector<std::string>& types) {
    const auto& shots = state().shots;
    for (std::size_t i = 0; i < shots.size(); ++i)
        if (offersKind(types, shotKind(shots[i]))) return int(i);
    return -1;
}

// A shot as the camera hands it over: a photo's picture, or a movie copied into tmp.
ImagePickerMediaInfo infoForShot(const std::string& file) {
    ImagePickerMediaInfo info;
    info.title = fnd::path::lastComponent(file);
    if (shotKind(file) == ShotKind::Movie) {
        info.mediaType = MediaTypeMovie;
        const std::string path = fnd::Sandbox::tmp() + "/capture." + fnd::makeUuidString() + ".MOV";
        std::error_code ec;
        if (std::filesystem::copy_file(file, path, ec)) info.mediaURL = path;
        return info;
    }
    info.mediaType = MediaTypeImage;
    if (auto bytes = fnd::FileManager::readFile(file, 64u << 20)) info.originalImage = Image::imageWithData(*bytes);
    return info;
}

// The camera: what it sees (the next shot's picture) and its shutter.
class CameraPage : public ViewController {
public:
    explicit CameraPage(ImagePickerController* picker) : picker_(picker) {
        setTitle(systemText("Camera"));
        addCancelButton(*this, picker_);
    }
    std::string className() const override { return "ImagePickerCameraPage"; }

    void loadView() override {
        Rect frame({0, 0}, Screen::mainScreen().applicationFrame().size);
        auto root = std::make_shared<View>(frame);
        root->setBackgroundColor(Color::black());
        root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        preview_ = std::make_shared<ImageView>(Rect(0, 0, frame.width(), frame.height() - kShutterBar));
        preview_->setContentMode(ContentMode::ScaleAspectFit);
        preview_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->addSubview(preview_);
        nothing_ = std::make_shared<Label>(Rect(20, frame.height() / 2 - 40, frame.width() - 40, 30));
        nothing_->setText(systemText("Nothing before the camera"));
        labelInEnglish(*nothing_, "Nothing before the camera");
        nothing_->setTextColor(Color::white(0.85));
        nothing_->setTextAlignment(TextAlignment::Center);
        nothing_->setFont(Font::systemFontOfSize(15));
        root->addSubview(nothing_);
        const bool movie = offers(picker_->mediaTypes, MediaTypeMovie) && !offers(picker_->mediaTypes, MediaTypeImage);
        shutter_ = std::make_shared<Button>(Rect(frame.width() / 2 - 60, frame.height() - kShutterBar + 10, 120, 36));
        shutter_->setAutoresizingMask(FlexibleTopMargin);
        const char* shutter = movie ? "Record" : "Take Photo";
        shutter_->setTitle(systemText(shutter));
        labelInEnglish(*shutter_, shutter);
        shutter_->setTitleColor(Color::black());
        shutter_->titleLabel().setFont(Font::boldSystemFontOfSize(15));
        shutter_->setBackgroundColor(Color::whiteColor());
        shutter_->layer().setCornerRadius(18);
        std::weak_ptr<bool> alive = alive_;
        shutter_->addTarget(nullptr,
                            [this, alive] {
                                picker_->takeShot();
                                // The camera stays up until its delegate closes it: it shows what comes next.
                                if (!alive.expired()) refresh();
                            },
                            ControlEventTouchUpInside);
        root->addSubview(shutter_);
        setView(root);
        refresh();
    }
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        refresh();
    }
    // Shows the next shot's picture (a movie's first frame), or that nothing waits.
    void refresh() {
        if (!isViewLoaded()) return;
        const int next = nextShot(picker_->mediaTypes);
        std::shared_ptr<Image> picture;
        if (next >= 0) {
            const std::string& file = state().shots[std::size_t(next)];
            if (shotKind(file) == ShotKind::Movie) {
                if (auto reader = dev::VideoReader::open(file))
                    if (auto frame = reader->firstFrame(640)) picture = Image::imageWithBitmap(*frame, 2.0);
            } else if (auto bytes = fnd::FileManager::readFile(file, 64u << 20)) {
                picture = Image::imageWithData(*bytes);
            }
        }
        preview_->setImage(picture);
        nothing_->setHidden(next >= 0);
        shutter_->setEnabled(next >= 0);
    }

private:
    static constexpr double kShutterBar = 56;
    ImagePickerController* picker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<ImageView> preview_;
    std::shared_ptr<Label> nothing_;
    std::shared_ptr<Button> shutter_;
};

std::shared_ptr<View> deniedNotice(const Rect& frame) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(Color::whiteColor());
    double y = 120;
    for (const char* line : kDeniedLines) {
        auto l = std::make_shared<Label>(Rect(20, y, frame.width() - 40, 44));
        l->setText(systemText(line));
        labelInEnglish(*l, line);
        l->setNumberOfLines(2);
        l->setTextAlignment(TextAlignment::Center);
        l->setFont(Font::systemFontOfSize(15));
        l->setTextColor(Color::darkGray());
        v->addSubview(l);
        y += 52;
    }
    return v;
}

// An album's items as a grid of thumbnails. Without a group it shows the saved photos, found when
// it loads.
class AssetsPage : public ViewController {
public:
    AssetsPage(ImagePickerController* picker, std::shared_ptr<dev::AssetsGroup> group)
        : picker_(picker), group_(std::move(group)) {
        setTitle(group_ ? group_->name() : systemText(dev::kSavedPhotosGroupName));
        addCancelButton(*this, picker_);
    }
    std::string className() const override { return "ImagePickerAssetsPage"; }

    void loadView() override {
        // The grid is the page's one subview, so that whoever dresses the page can give part of it
        // to a bar of its own.
        Rect frame({0, 0}, Screen::mainScreen().applicationFrame().size);
        auto page = std::make_shared<View>(frame);
        page->setBackgroundColor(Color::whiteColor());
        page->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        grid_ = std::make_shared<ScrollView>(page->bounds());
        grid_->setBackgroundColor(Color::whiteColor());
        grid_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        page->addSubview(grid_);
        setView(page);
        if (group_) {
            fill();
            return;
        }
        std::weak_ptr<bool> alive = alive_;
        dev::AssetsLibrary().enumerateGroupsWithTypes(
            dev::AssetsGroupSavedPhotos,
            [this, alive](std::shared_ptr<dev::AssetsGroup> group) {
                if (alive.expired() || !group || group_) return;
                group_ = std::move(group);
                fill();
            },
            [this, alive](const dev::AssetsError&) {
                if (!alive.expired()) grid_->addSubview(deniedNotice(grid_->bounds()));
            });
    }

private:
    void fill() {
        group_->setAssetsFilter(filterFor(picker_->mediaTypes));
        const auto assets = group_->assets();
        const double width = grid_->bounds().width();
        const int columns = std::max(1, int((width - kGap) / (kCell + kGap)));
        for (std::size_t i = 0; i < assets.size(); ++i) {
            const auto& asset = assets[i];
            const Rect r(kGap + double(i % std::size_t(columns)) * (kCell + kGap), kGap + double(i / std::size_t(columns)) * (kCell + kGap),
                         kCell, kCell);
            auto cell = std::make_shared<Button>(r);
            cell->setBackgroundColor(Color::white(0.85));
            if (auto thumb = asset->thumbnail())
                cell->setBackgroundImage(Image::imageWithBitmap(*thumb, thumb->width / kCell));
            cell->setAccessibilityLabel(asset->title());
            cell->addTarget(nullptr, [picker = picker_, asset] { picker->pick(infoFor(*asset)); }, ControlEventTouchUpInside);
            if (asset->type() == dev::AssetType::Video) {
                auto strip = std::make_shared<Label>(Rect(0, kCell - 16, kCell, 16));
                strip->setBackgroundColor(Color(0, 0, 0, 0.6));
                strip->setTextColor(Color::whiteColor());
                strip->setFont(Font::boldSystemFontOfSize(11));
                strip->setTextAlignment(TextAlignment::Right);
                strip->setText(clockText(asset->duration()) + " ");
                strip->setUserInteractionEnabled(false);
                cell->addSubview(strip);
            }
            grid_->addSubview(cell);
        }
        const double rows = std::ceil(double(assets.size()) / columns);
        grid_->setContentSize({width, kGap + rows * (kCell + kGap)});
    }

    ImagePickerController* picker_;
    std::shared_ptr<dev::AssetsGroup> group_;
    std::shared_ptr<ScrollView> grid_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The library's albums that hold something the picker offers, each with its poster and count.
class AlbumsPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit AlbumsPage(ImagePickerController* picker) : picker_(picker) {
        setTitle(systemText("Photos"));
        addCancelButton(*this, picker_);
    }
    std::string className() const override { return "ImagePickerAlbumsPage"; }

    void loadView() override {
        Rect frame({0, 0}, Screen::mainScreen().applicationFrame().size);
        table_ = std::make_shared<TableView>(frame);
        table_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        table_->rowHeight = 57;
        table_->setDataSource(this);
        table_->setDelegate(this);
        setView(table_);
        std::weak_ptr<bool> alive = alive_;
        const dev::AssetsFilter filter = filterFor(picker_->mediaTypes);
        dev::AssetsLibrary().enumerateGroupsWithTypes(
            dev::AssetsGroupAll,
            [this, alive, filter](std::shared_ptr<dev::AssetsGroup> group) {
                if (alive.expired()) return;
                if (!group) return table_->reloadData();
                group->setAssetsFilter(filter);
                if (group->numberOfAssets() > 0) groups_.push_back(std::move(group));
            },
            [this, alive](const dev::AssetsError&) {
                if (!alive.expired()) table_->addSubview(deniedNotice(table_->bounds()));
            });
    }
    int numberOfRowsInSection(TableView&, int) override { return int(groups_.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("album");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "album");
        const auto& group = groups_[std::size_t(ip.row)];
        const std::string count = " (" + std::to_string(group->numberOfAssets()) + ")";
        cell->textLabel()->setText(group->name() + count);
        // The saved photos go by their English name in scripts, as `expectmedia` names them.
        if (group->type() == dev::AssetsGroupSavedPhotos) labelInEnglish(*cell->textLabel(), dev::kSavedPhotosGroupName + count);
        auto poster = group->posterImage();
        cell->imageView()->setImage(poster ? Image::imageWithBitmap(*poster, poster->width / 56.0) : nullptr);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
        t.deselectRowAtIndexPath(ip, true);
        if (auto* nav = navigationController())
            nav->pushViewController(std::make_shared<AssetsPage>(picker_, groups_[std::size_t(ip.row)]), true);
    }

private:
    ImagePickerController* picker_;
    std::shared_ptr<TableView> table_;
    std::vector<std::shared_ptr<dev::AssetsGroup>> groups_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType t) { return state().available[t]; }
void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType t, bool a) { state().available[t] = a; }
void ImagePickerController::queueCameraShot(const std::string& file) { state().shots.push_back(file); }
void ImagePickerController::clearCameraShots() { state().shots.clear(); }
std::size_t ImagePickerController::queuedCameraShots() { return state().shots.size(); }
std::shared_ptr<ImagePickerController> ImagePickerController::current() { return state().current.lock(); }

ImagePickerController::ImagePickerController() {}

void ImagePickerController::loadView() {
    // The pages are made when the picker shows, with the source and media types set by then.
    std::shared_ptr<ViewController> root;
    if (sourceType == ImagePickerSourceType::Camera) {
        root = std::make_shared<CameraPage>(this);
    } else if (sourceType == ImagePickerSourceType::SavedPhotosAlbum) {
        root = std::make_shared<AssetsPage>(this, nullptr);
    } else {
        root = std::make_shared<AlbumsPage>(this);
    }
    setViewControllers({root});
    NavigationController::loadView();
}

void ImagePickerController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    state().current = std::static_pointer_cast<ImagePickerController>(shared_from_this());
}

void ImagePickerController::pick(const ImagePickerMediaInfo& info) {
    auto keep = shared_from_this();
    if (state().current.lock().get() == this) state().current.reset();
    if (pickerDelegate_) pickerDelegate_->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

bool ImagePickerController::takeShot() {
    const int next = nextShot(mediaTypes);
    if (next < 0) return false;
    const std::string file = state().shots[std::size_t(next)];
    state().shots.erase(state().shots.begin() + next);
    pick(infoForShot(file));
    return true;
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    if (state().current.lock().get() == this) state().current.reset();
    if (pickerDelegate_) pickerDelegate_->imagePickerControllerDidCancel(*this);
}

}  // namespace ui

/*
 * Keeps the table's contents in two parallel structures, untranslated keys and one-entry rows
 * ready to show, and answers the table view from the rows. buildModel lays out the sections once
 * when the view loads; updateUI then overwrites the storage, processor and memory rows in place,
 * once on load and again on each tick of a timer that runs from appearing to disappearing. Rows
 * are addressed by fixed numbers, so the key lists, the section constants, the header titles and
 * the icon choice must change together. buildModel has to come before updateUI, since setRow
 * indexes into what it made.
 */
#include "DeviceCare/SystemInfoViewController.h"

#include <algorithm>

#include "AppShell/Helper.h"
#include "AppShell/SysUtils.h"
#include "AppShell/UIDevice+IOKit_Extensions.h"
#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/CustomImageView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Device.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"

namespace {

// Each string serves twice, as the key looked up in the model's property list entry and as the key
// of the displayed title, so a changed spelling loses the value.
constexpr const char* kHardwareKeys[] = {
    "CPU Model",         "Device Size(mm)",   "Device Weight(g)",  "Screen Size(f)",       "Resolution(px)",
    "Battery capacity(mAh)", "Bluetooth version", "Compass",       "Pixel density(ppi)",   "Rear camera(px)",
    "Front camera(px)",  "Direction sensor",  "Three-axis gyroscope", "Distance sensor",   "Ambient light sensor",
};
// Indexed by section number; the empty first string stands for section 0, which gets no header.
constexpr const char* kSectionHeaderKeys[] = {"",  "Basic Information", "Storage Information", "Internet Information",
                                              "CPU Information", "Memory Information", "Hardware Information"};
// Marks a bar's place in titleKeys_ and is stored untranslated as that row's title.
constexpr const char* kBarKey = "Value";
// The values' green, dark enough to read at 4.5:1 on white.
const ui::Color kInfoValueColor = ui::Color::rgb255(46, 125, 16);
// Set when a cell is created and used to find its subviews again when the cell is reused.
enum InfoCellTag { kInfoBarTag = 1, kInfoIconTag, kInfoTitleTag, kInfoValueTag };

// A file that is absent, unreadable or not a dictionary gives an empty dictionary, so buildModel
// can look up keys without testing for failure first.
fnd::Value bundlePlist(const char* name) {
    const std::string path = fnd::Bundle::main().pathForResource(name, "plist");
    auto v = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    return v && v->isDictionary() ? *v : fnd::Value(fnd::Dictionary{});
}

// A readable size "%@%@".
std::string infoSize(std::uint64_t bytes) {
    return SystemInfoViewController::getSize(bytes) + SystemInfoViewController::getUint(bytes);
}

// Must agree with the places where kBarKey stands in titleKeys_: it decides both the starting
// value of a row and the kind of cell drawn for it.
bool isBarRow(int section, int row) {
    return row == 0 && (section == SystemInfoViewController::kStorageSection ||
                        section == SystemInfoViewController::kCpuSection ||
                        section == SystemInfoViewController::kMemorySection);
}

}  // namespace

SystemInfoViewController::SystemInfoViewController() = default;

SystemInfoViewController::~SystemInfoViewController() {
    if (timer_) timer_->invalidate();
    // The table view holds this controller as a bare pointer and is itself shared, so it could
    // outlive the controller; clearing both links keeps it from calling back into a destroyed
    // object.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

std::string SystemInfoViewController::getSize(std::uint64_t bytes) { return SysUtils::getSize(bytes); }

std::string SystemInfoViewController::getUint(std::uint64_t bytes) { return SysUtils::getUint(bytes); }

void SystemInfoViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::whiteColor());
}

void SystemInfoViewController::buildModel() {
    const std::string platform = SysUtils::platform();
    const fnd::Value information = bundlePlist("DeviceInformation");
    const fnd::Value versions = bundlePlist("DeviceVersion");
    const auto& device = ui::Device::currentDevice();
    // A platform that the version list does not name shows the device's own model text.
    const std::string model = versions[platform].isString() ? versions[platform].asString() : device.model();

    // A list's position here is its section number and a key's position its row number. "Total
    // Storage" is section 2, row 3, which is where updateUI writes the total.
    titleKeys_ = {{},
                  {"Model", "System Version", "Device Name"},
                  {kBarKey, "Available Storage", "Unavailable Storage", "Total Storage"},
                  {"Mac Address", "IP Address"},
                  {kBarKey, "CPU Free Frq", "CPU Occupation"},
                  {kBarKey, "Available Memory", "Unavailable Memory", "Total Memory"}};
    const fnd::Value& hardware = information[platform];
    // The hardware section is added only when the platform has an entry, so there are six or seven
    // sections. Being last, its absence shifts no other section.
    if (hardware.isDictionary()) titleKeys_.emplace_back(std::begin(kHardwareKeys), std::end(kHardwareKeys));

    listData_.clear();
    for (std::size_t s = 0; s < titleKeys_.size(); ++s) {
        fnd::Array rows;
        for (std::size_t r = 0; r < titleKeys_[s].size(); ++r) {
            const std::string& key = titleKeys_[s][r];
            // Starting values only. The storage, processor and memory rows match no case below and
            // keep them until updateUI writes the first figures.
            fnd::Value value = isBarRow(int(s), int(r)) ? fnd::Value(0) : fnd::Value("");
            if (key == "Model") value = model;
            else if (key == "System Version") value = device.systemVersion();
            else if (key == "Device Name") value = device.name();
            else if (key == "Mac Address") value = SysUtils::localMacAddress().value_or("");
            else if (key == "IP Address") value = SysUtils::getIpAddress();
            // A hardware key the entry lacks shows nothing rather than a wrong figure.
            else if (s == kHardwareSection) value = hardware[key].asString(std::string());
            const std::string title = key == kBarKey ? key : deviceCareText(key);
            rows.emplace_back(fnd::Dictionary{{title, value}});
        }
        listData_.emplace_back(std::move(rows));
    }
}

void SystemInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    buildModel();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    tableView_->setBackgroundColor(ui::Color::whiteColor());
    tableView_->setClipsToBounds(false);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    // Fills in the figures at once; the timer's first tick comes only one interval after the
    // screen appears.
    updateUI();
}

void SystemInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(deviceCareText("System information"));
    }
    // Should the screen appear twice with no disappearance between, the old timer is stopped here,
    // or two would refresh the table.
    if (timer_) timer_->invalidate();
    timer_ = fnd::Timer::scheduledTimer(kRefreshInterval, true, [this](fnd::Timer&) { updateUI(); });
}

void SystemInfoViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Nothing is polled while the screen is hidden; the next appearance makes a new timer.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setRightButton(nullptr, false);
}

bool SystemInfoViewController::isRefreshing() const { return timer_ && timer_->isValid(); }

// Replaces a whole row by copying the section's rows, changing one and storing them back. The
// section and row must exist in titleKeys_, and the title is formed as in buildModel so that the
// row keeps its name.
void SystemInfoViewController::setRow(int section, int row, const fnd::Value& value) {
    const std::string& key = titleKeys_[std::size_t(section)][std::size_t(row)];
    const std::string title = key == kBarKey ? key : deviceCareText(key);
    listData_[std::size_t(section)] = [&] {
        fnd::Array rows = listData_[std::size_t(section)].asArray();
        rows[std::size_t(row)] = fnd::Value(fnd::Dictionary{{title, value}});
        return rows;
    }();
}

void SystemInfoViewController::updateUI() {
    std::uint64_t freeMem = 0, totalMem = 0, freeDisk = 0, totalDisk = 0;
    SysUtils::getfreeMem(&freeMem, &totalMem);
    SysUtils::getfreeSpace(&freeDisk, &totalDisk);
    // Both used figures stop at zero, since an unsigned difference would wrap if more were
    // reported free than in total.
    const std::uint64_t usedDisk = totalDisk > freeDisk ? totalDisk - freeDisk : 0;
    const std::uint64_t usedMem = totalMem > freeMem ? totalMem - freeMem : 0;
    setRow(kStorageSection, 1, infoSize(freeDisk));
    setRow(kStorageSection, 2, infoSize(usedDisk));
    setRow(kStorageSection, 3, infoSize(totalDisk));
    setRow(kMemorySection, 3, infoSize(totalMem));

    // Handled below as a fraction of one, despite the name: 0.25 fills a quarter of the bar and
    // reads as 75% free and 25% occupied.
    const float cpu = cpuUsagePercent();
    setRow(kCpuSection, 0, double(cpu));
    // No total leaves no share (0), never a share that is not a number.
    setRow(kStorageSection, 0, totalDisk == 0 ? 0.0 : double(1.0f - float(freeDisk) / float(totalDisk)));

    // The bar works in bytes (readable numbers would mix units: a total above 1 GiB with
    // less than that free would give a share below zero); each row keeps its own unit.
    setRow(kMemorySection, 0, fnd::format("%.2f", {totalMem == 0 ? 0.0 : double(usedMem) / double(totalMem)}));
    // Rounds the number to a whole one but leaves its unit: 1.7 GiB, "1.7" and "G" from the
    // helpers, becomes "2G". The total's row uses infoSize and keeps its decimal.
    auto memoryRow = [](std::uint64_t bytes) {
        return fnd::format("%.0f%@", {std::stod(getSize(bytes)), getUint(bytes)});
    };
    setRow(kMemorySection, 1, memoryRow(freeMem));
    setRow(kMemorySection, 2, memoryRow(usedMem));

    setRow(kCpuSection, 1, fnd::format("%.0f%%", {(1 - double(cpu)) * 100}));
    setRow(kCpuSection, 2, fnd::format("%.0f%%", {double(cpu) * 100}));
    if (tableView_) tableView_->reloadData();
}

// Compares the untranslated key, so the answer does not depend on the language. The first match
// wins: "Value", which three sections share, gives the storage bar.
std::optional<fnd::Value> SystemInfoViewController::rowValue(std::string_view titleKey) const {
    for (std::size_t s = 0; s < titleKeys_.size(); ++s)
        for (std::size_t r = 0; r < titleKeys_[s].size(); ++r)
            if (titleKeys_[s][r] == titleKey) {
                const fnd::Value& row = listData_[s][r];
                // A row holds exactly one entry, so the first is the value.
                return row.asDictionary().begin()->second;
            }
    return std::nullopt;
}

int SystemInfoViewController::numberOfSectionsInTableView(ui::TableView&) { return int(listData_.size()); }

int SystemInfoViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section <= 0 || section >= int(listData_.size())) return 0;
    return int(listData_[std::size_t(section)].asArray().size());
}

std::optional<double> SystemInfoViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // Section 0 has neither rows nor a header view, so it must take no height either.
    return section == 0 ? 0.0 : 25.0;
}

std::shared_ptr<ui::View> SystemInfoViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section <= 0 || section >= int(std::size(kSectionHeaderKeys))) return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 25));
    header->setBackgroundColor(ui::Color::rgb255(248, 250, 251));
    auto title = devicecare::plainLabel(ui::Rect(16, 0, 290, 22), 15, ui::Color::darkGray());
    title->setText(deviceCareText(kSectionHeaderKeys[section]));
    header->addSubview(title);
    auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 24, 320, 1));
    line->setImage(ui::Image::imageNamed("list_bg_line.png"));
    header->addSubview(line);
    return header;
}

std::shared_ptr<ui::TableViewCell> SystemInfoViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    const fnd::Value& row = listData_[std::size_t(ip.section)][std::size_t(ip.row)];
    // These refer into listData_ and hold only while the row is not replaced.
    const auto& [title, value] = *row.asDictionary().begin();
    const bool bar = isBarRow(ip.section, ip.row);
    // Only rows 1 and 2 of these sections carry an icon; row 0 is the bar and the memory and
    // storage totals in row 3 go without.
    const bool icon = !bar && ip.row <= 2 &&
                      (ip.section == kStorageSection || ip.section == kCpuSection || ip.section == kMemorySection);
    // One identifier for each layout: the code after the creation block looks up subviews by tag,
    // and a cell reused from another layout would lack them.
    const char* identifier = bar ? "ProgressCell" : icon ? "ImageCell" : "CommonCell";
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    // Only what all cells of a layout share is set up in this block. Whatever depends on the row
    // has to be set after it, or a reused cell would show the data of an earlier row.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        if (bar) {
            // The bar's pictures are as high as the bar: they stretch sideways only.
            auto track = std::make_shared<CustomImageView>(ui::Rect(15, 16, 290, 12));
            track->setImage(kit::resizable(ui::Image::imageNamed("liuliang_bg3.png"), {0, 10, 0, 10}));
            track->setTag(kInfoBarTag);
            cell->contentView().addSubview(track);
        } else {
            double x = 10;
            if (icon) {
                auto image = std::make_shared<ui::ImageView>(ui::Rect(16, 15, 14, 14));
                image->setTag(kInfoIconTag);
                cell->contentView().addSubview(image);
                // The icon spans x 16 to 30, so the title starts where it ends.
                x = 30;
            }
            auto titleLabel = devicecare::plainLabel(ui::Rect(x, 0, icon ? 100 : 140, 44), 16, ui::Color::white(0.12), true);
            titleLabel->setTag(kInfoTitleTag);
            cell->contentView().addSubview(titleLabel);
            auto valueLabel = devicecare::plainLabel(ui::Rect(150, 0, 160, 44), 16, kInfoValueColor);
            valueLabel->setTextAlignment(ui::TextAlignment::Right);
            valueLabel->setAdjustsFontSizeToFitWidth(true);
            valueLabel->setMinimumFontSize(11);
            valueLabel->setTag(kInfoValueTag);
            cell->contentView().addSubview(valueLabel);
        }
    }
    if (bar) {
        const char* fill = ip.section == kStorageSection ? "liuliang_bg4.png" : "liuliang_bg2.png";
        // The memory share is stored as text such as "0.42", the other two as numbers, so both
        // forms are read. The clamp below keeps the fill within the track.
        const double share = value.isString() ? std::atof(value.asString().c_str()) : value.asDouble(0);
        static_cast<CustomImageView*>(cell->viewWithTag(kInfoBarTag))
            ->coverWithImage(kit::resizable(ui::Image::imageNamed(fill), {0, 10, 0, 10}), ui::ContentMode::Left,
                             std::clamp(share, 0.0, 1.0));
        return cell;
    }
    if (icon) {
        // The picture number is the row number, except that used storage takes 4: storage shows 1
        // and 4, processor and memory 1 and 2.
        const int number = ip.section == kStorageSection && ip.row == 2 ? 4 : ip.row;
        static_cast<ui::ImageView*>(cell->viewWithTag(kInfoIconTag))
            ->setImage(ui::Image::imageNamed(fnd::format("liuliang_icon%d.png", {number})));
    }
    static_cast<ui::Label*>(cell->viewWithTag(kInfoTitleTag))->setText(" " + title);
    static_cast<ui::Label*>(cell->viewWithTag(kInfoValueTag))->setText(value.asString(std::string()) + " ");
    return cell;
}

void SystemInfoViewController::scrollViewWillBeginDragging(ui::ScrollView&) { Helper::playSound(1); }

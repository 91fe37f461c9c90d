#pragma once
// A bottom tool bar for picture lists: Edit and Import while browsing; Cancel, Export and Delete
// while choosing pictures; and the action sheets that go with them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "UI/ActionSheet.h"
#include "UI/View.h"

namespace dev {
class AssetsLibrary;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class BaseBarViewDelegate {
public:
    virtual ~BaseBarViewDelegate() = default;
    virtual void btnDeletePress(ui::Button& sender) = 0;
};

class BaseBarView : public ui::View, public ui::ActionSheetDelegate {
public:
    static constexpr int kDeleteSheetTag = 1023;
    static constexpr int kShareSheetTag = 1024;

    explicit BaseBarView(const ui::Rect& frame);
    std::string className() const override { return "BaseBarView"; }

    void addBtnEditTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnCancelTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnImportTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnExportTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnDeleteTarget(const void* owner, std::function<void()> action, unsigned events);

    // Into or out of choosing: Edit, Cancel, Import, Export and Delete each change their hidden state.
    void setBaseBarBtnStatus();
    void setAllBtnHidden();

    // The sheets, shown in the bar. Only the delete sheet's choice is handled here.
    std::shared_ptr<ui::ActionSheet> dialogDeleteAction();
    std::shared_ptr<ui::ActionSheet> dialogShareAction();
    std::shared_ptr<ui::ActionSheet> dialogAddToAction();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    ui::Button& btnEdit() const { return *btnEdit_; }
    ui::Button& btnCancel() const { return *btnCancel_; }
    ui::Button& btnImport() const { return *btnImport_; }
    ui::Button& btnExport() const { return *btnExport_; }
    ui::Button& btnDelete() const { return *btnDelete_; }
    // Never made.
    ui::Button* btnAddTo() const { return nullptr; }
    ui::Label& importLabel() const { return *importLabel_; }

    BaseBarViewDelegate* delegate = nullptr;  // not owned
    std::shared_ptr<dev::AssetsLibrary> library;
    // How many pictures are chosen, for the delete question.
    std::atomic<int32_t> intSelectPage{0};

private:
    std::shared_ptr<ui::ImageView> imageBottomBar_;
    std::shared_ptr<ui::Button> btnEdit_, btnCancel_, btnImport_, btnExport_, btnDelete_;
    std::shared_ptr<ui::Label> importLabel_;
};

/*
 * Declares the viewer's frame of bars and buttons, leaving what the buttons do to whoever
 * registers actions on them. The view pointers are empty until loadView has run, and the
 * accessors, status setters and target methods all dereference them without a check.
 */
#pragma once
// The base of the vault's full-screen viewer: a black screen with a translucent top bar (back
// button and title) and bottom bar (export, previous, next and delete), both hidden at first.
#include <functional>
#include <memory>

#include "ZadiviDav/Controllers/BasicViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class FullScreenViewController : public BasicViewController {
public:
    static constexpr double kBarHeight = 44;

    FullScreenViewController();
    std::string className() const override { return "FullScreenViewController"; }
    // Portrait is the one orientation accepted, which suits the fixed 320-wide layout that
    // loadView builds.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }
    void loadView() override;

    void setPreNextBtnStatus(bool enabled);
    void setPreBtnStatus(bool enabled);
    void setNextBtnStatus(bool enabled);
    void addBtnExportTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnPreTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnNextTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnDeleteTarget(const void* owner, std::function<void()> action, unsigned events);
    void addBtnBackTarget(const void* owner, std::function<void()> action, unsigned events);

    // These accessors return references into views owned here, so a caller must not keep one
    // beyond this controller's life.
    ui::ImageView& imageViewTop() const { return *imageViewTop_; }
    ui::ImageView& imageViewBase() const { return *imageViewBase_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::Button& btnPre() const { return *btnPre_; }
    ui::Button& btnNext() const { return *btnNext_; }
    ui::Button& btnExport() const { return *btnExport_; }
    ui::Button& btnDelete() const { return *btnDelete_; }
    ui::Button& btnBack() const { return *btnBack_; }
    bool barsHidden() const { return hidden_; }

protected:
    // Starts true to match the bars' zero alpha. It is protected so that a derived viewer can
    // change it; one that fades the bars must update both together, or barsHidden() misreports.
    bool hidden_ = true;

private:
    std::shared_ptr<ui::ImageView> imageViewTop_, imageViewBase_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> btnBack_, btnExport_, btnPre_, btnNext_, btnDelete_;
};

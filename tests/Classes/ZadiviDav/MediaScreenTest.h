#pragma once
// What the vault media screens' tests share: an open vault with plenty of room, a navigation stack
// of the app's kind with a screen below the ones under test, pictures made in code, and a wait
// that lets background imports and loaders finish while the main loop runs.
#include <memory>
#include <string>

#include "Data/VaultTestSupport.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/NavigationController.h"
#include "UI/Painter.h"
#include "UI/PopupView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

class MediaScreenTest : public VaultUITest {
protected:
    static constexpr const char* kKey = "k3Y\x01\x7f" "abc";
    static SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }
    static std::string text(const char* key) { return fnd::localizedString(key); }

    void SetUp() override {
        VaultUITest::SetUp();
        setFreeSpaceProbe([] { return std::optional<std::uint64_t>(std::uint64_t(10) << 30); });
        vault().setDefaultAudioName(std::string(kKey));
        root = std::make_shared<BasicViewController>();
        nav = std::make_shared<ui::NavigationController>(root);
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
    }
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        nav.reset();
        root.reset();
        EXPECT_TRUE(settle());
        setFreeSpaceProbe(nullptr);
        VaultUITest::TearDown();
    }

    // Background work done and what it handed to the main thread run.
    bool settle() {
        const bool drained = fnd::DispatchQueue::drain(30);
        driver.wait(0);
        return drained && fnd::DispatchQueue::drain(30);
    }
    void push(std::shared_ptr<ui::ViewController> screen) {
        nav->pushViewController(std::move(screen), false);
        driver.wait(0);
    }

    // A JPEG of w x h pixels in two colours.
    static fnd::Data jpeg(int w, int h) {
        ui::ImageContext ctx(ui::Size{double(w), double(h)}, true, 1);
        ctx.painter().setFillColor(ui::Color(0.9, 0.3, 0.1));
        ctx.painter().fillRect(ui::Rect(0, 0, w, h));
        ctx.painter().setFillColor(ui::Color(0.1, 0.4, 0.9));
        ctx.painter().fillRect(ui::Rect(0, 0, w / 2.0, h));
        return ctx.takeImage()->jpegData(0.8);
    }
    static std::string writeFile(const std::string& name, const fnd::Data& bytes) {
        const std::string path = fnd::path::join(fnd::Sandbox::tmp(), name);
        fnd::FileManager::writeFile(path, bytes);
        return path;
    }

    ui::Driver driver;
    std::shared_ptr<BasicViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
};

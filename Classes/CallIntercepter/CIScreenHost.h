#pragma once
// What the call-interception screens ask of the app shell. The application delegate fills the
// entries once at start-up; empty entries do nothing (tests leave them empty or fill fakes).
#include <functional>

struct CIScreenHost {
    static CIScreenHost& shared();

    // The settings guide's status-bar logo window: put back over the status bar, or lowered and
    // hidden while a screen needs the whole screen (the message composer).
    std::function<void()> createLogoWindow;
    std::function<void(bool hidden)> changeLogoWindowLevelWithHidden;

    static void showLogoWindow();
    static void hideLogoWindow();
};

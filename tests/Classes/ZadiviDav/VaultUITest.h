#pragma once
// The vault's interface tests: the view kit's virtual clock and 320 x 480 key window, the shared
// keyboard in it where a screen would show it, and key presses by touch.
#include <memory>
#include <vector>

#include "Device/AudioPlayer.h"
#include "Foundation/Clock.h"
#include "Platform/UI/UITest.h"
#include "UI/Button.h"
#include "ZadiviDav/Views/Base/CommonData.h"
#include "ZadiviDav/Views/Base/KeyboardASCIINumericSign.h"

class VaultUITest : public UITest {
protected:
    static void advance(double seconds) { fnd::Clock::advance(seconds); }

    // The centre of `v` in window coordinates.
    static ui::Point centreOf(const ui::View& v) {
        ui::Rect r = v.convertRectToView(v.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    void press(const ui::View& key) { tap(centreOf(key)); }

    // The shared keyboard, placed in the window at the bottom as the keyboard window would hold it.
    std::shared_ptr<KeyboardASCIINumericSign> keyboardInWindow() {
        auto k = CommonData::sharedCommonData().getASCIINumericSignKeyboard();
        window->addSubview(k);
        return k;
    }
};

// Records what a keyboard reports.
struct KeyRecorder : CustomKeyboardDelegate {
    std::vector<int> codes;
    void clickedKey(signed char key, CustomKeyboard&) override { codes.push_back(key); }
};

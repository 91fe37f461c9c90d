#pragma once
// The kit's tests run on the virtual clock in a 320 x 480 key window, at scale 1.
#include "Foundation/Clock.h"
#include "Platform/UI/UITest.h"
#include "UI/View.h"

class KitTest : public UITest {
protected:
    static void advance(double seconds) { fnd::Clock::advance(seconds); }
    // Whether `v` is a direct subview of `parent`.
    static bool holds(const ui::View& parent, const ui::View* v) {
        for (auto& s : parent.subviews())
            if (s.get() == v) return true;
        return false;
    }
};

#pragma once
// The screen check: what a user would stumble over on the screen as it is shown now. It renders
// every shown window and the status bar, as a shot does, and reports each text that
//   - is cut: ellipsized, lines left out, wider than its frame, or clipped by a view that clips
//     (a text a scroll view shows only in part is scrolled, not cut);
//   - is covered: something drawn later (another text, a picture, a control) lies over its letters.
//     A text wholly under a later layer, such as the screen under an alert's dimming, is hidden,
//     not covered;
//   - is hard to read: under 4.5:1 contrast between its colour and what is drawn behind its letters
//     (3:1 for 18 points and larger).
//
// Fixed texts (from the string tables or written in the code) are held to all three. A view that shows the
// user's data (names, numbers, notes) says so with View::setShowsUserData(true): such text may be
// cut as its layout says, but it needs its contrast. What is typed into a text field counts as user
// data by itself; the field's placeholder is fixed. A disabled label needs no contrast. A passing
// strip laid over the content on purpose (a toast) says so with View::setDrawsOverContent(true):
// it covers nothing, and its own texts are checked as any other.
//
// Use it at each screen of a walk:
//
//     EXPECT_EQ(ui::screenCheckReport(), "");         // a GoogleTest (or driver.checkScreen())
//     check                                           // a simulator script line: fails on a finding
//     halvern-sim --check --script walk.sim           // checks after every command that leaves
//                                                     // the screen at rest (screenIsSettled)
//
// tests/Simulator/SimWalk.h runs scripts with --check at 480 and 568 points.
#include <string>
#include <vector>

#include "UI/Geometry.h"

namespace ui {

struct TextFinding {
    enum class Kind { Cut, Covered, Overlap, Contrast };
    Kind kind;
    std::string text;
    Rect frame;          // of the text's letters on the screen, in points
    std::string detail;  // why: "clipped by ScrollView", "under ImageView", "2.1:1 on rgb(...)"

    // One line: `cut "Next ste" at (10,120 58x17): wider than its frame`.
    std::string describe() const;
};

// Renders the screen as shown now and checks its texts.
std::vector<TextFinding> checkScreenTexts();
// The findings, one line each; empty when the screen has none.
std::string screenCheckReport();

// Whether the screen is at rest: no animation that ends is still under way in a shown window. A
// check while something slides or fades would judge a picture no user stops at; `--check` waits
// for the next command then.
bool screenIsSettled();

// The contrast ratio of two opaque colours (RGB 0..1), as the readability guidelines define it.
double contrastRatio(double r1, double g1, double b1, double r2, double g2, double b2);

}  // namespace ui

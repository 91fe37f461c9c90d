#pragma once
// A folder opening inside a view: the view parts at a line, what lies below slides down by the
// height of a content view that appears in the gap, and a tap on either part closes it again.
// The container's own views move; nothing is copied into pictures, so what they show stays live.
#include <functional>
#include <memory>

#include "UI/Geometry.h"

namespace ui {

class View;

struct FolderSteps {
    // Called as the gap starts to open (close) with the time it takes: a chance to animate the
    // content in step.
    std::function<void(double duration)> open, close;
    // Called when the gap has opened (when it has closed and the content is gone).
    std::function<void()> opened, closed;
};

class FolderOpening {
public:
    static constexpr double kDuration = 0.3;

    // Opens `content` in `container`. `position` is where the part below the line comes to rest:
    // the line lies the content's height above it, and the content keeps its own x. Closes a
    // folder already open there first, at once.
    static void openFolder(const std::shared_ptr<View>& content, Point position, View& container, FolderSteps steps);
    // Closes the folder open in `container`, animated; nothing when none is.
    static void closeFolder(View& container);
    static bool isOpen(const View& container);
};

}  // namespace ui

#include "UI/FolderOpening.h"

#include <algorithm>
#include <map>
#include <vector>

#include "UI/Button.h"
#include "UI/View.h"

namespace ui {

namespace {

struct Folder {
    std::weak_ptr<View> container;
    std::shared_ptr<View> content;
    std::vector<std::shared_ptr<View>> moved, covers;
    double gap = 0;
    bool closing = false;
    unsigned serial = 0;  // tells a late close animation from a folder opened since
    FolderSteps steps;
};

std::map<const View*, Folder>& folders() {
    static std::map<const View*, Folder> all;
    return all;
}

void forgetGone() {
    auto& all = folders();
    for (auto it = all.begin(); it != all.end();)
        it = it->second.container.expired() ? all.erase(it) : std::next(it);
}

void moveBy(const std::vector<std::shared_ptr<View>>& views, double dy) {
    for (auto& v : views) {
        Rect f = v->frame();
        f.origin.y += dy;
        v->setFrame(f);
    }
}

// Takes the folder down without animation: the parts back in place, the content and covers gone.
void finish(const View* key, unsigned serial) {
    auto& all = folders();
    auto it = all.find(key);
    if (it == all.end() || it->second.serial != serial) return;
    Folder f = std::move(it->second);
    all.erase(it);
    if (!f.closing) moveBy(f.moved, -f.gap);
    for (auto& c : f.covers) c->removeFromSuperview();
    if (f.content) f.content->removeFromSuperview();
    if (f.steps.closed) f.steps.closed();
}

}  // namespace

void FolderOpening::openFolder(const std::shared_ptr<View>& content, Point position, View& container, FolderSteps steps) {
    forgetGone();
    if (isOpen(container)) {
        auto& f = folders()[&container];
        if (!f.closing && f.steps.close) f.steps.close(0);
        finish(&container, f.serial);
    }
    const double gap = content->frame().height();
    const double line = position.y - gap;
    static unsigned serials = 0;
    Folder f;
    f.serial = ++serials;
    f.container = container.weak_from_this();
    f.content = content;
    f.gap = gap;
    f.steps = std::move(steps);
    for (auto& v : container.subviews())
        if (v != content && v->frame().minY() >= line) f.moved.push_back(v);
    content->removeFromSuperview();
    content->setFrame({content->frame().origin.x, line, content->frame().width(), gap});
    // Behind the parts, so that the lower one slides over it as the folder closes.
    container.insertSubview(content, 0);

    const Rect bounds = container.bounds();
    const Rect parts[] = {{0, 0, bounds.width(), line}, {0, line + gap, bounds.width(), std::max(0.0, bounds.height() - line - gap)}};
    View* key = &container;
    for (const Rect& r : parts) {
        auto cover = std::make_shared<Button>(r);
        cover->addTarget(cover.get(), [key] { FolderOpening::closeFolder(*key); }, ControlEventTouchUpInside);
        f.covers.push_back(cover);
    }
    auto moved = f.moved;
    auto open = f.steps.open;
    auto covers = f.covers;
    const unsigned serial = f.serial;
    folders()[key] = std::move(f);

    if (open) open(kDuration);
    View::animate(kDuration, 0, AnimationOptionCurveEaseInOut, [moved, gap] { moveBy(moved, gap); },
                  [key, serial](bool) {
                      // Not when it was closed (or its owner went) before it had opened.
                      auto it = folders().find(key);
                      if (it != folders().end() && it->second.serial == serial && !it->second.closing && it->second.steps.opened)
                          it->second.steps.opened();
                  });
    for (auto& c : covers) container.addSubview(c);
}

void FolderOpening::closeFolder(View& container) {
    auto& all = folders();
    auto it = all.find(&container);
    if (it == all.end() || it->second.closing) return;
    Folder& f = it->second;
    f.closing = true;
    if (f.steps.close) f.steps.close(kDuration);
    const View* key = &container;
    auto moved = f.moved;
    const double gap = f.gap;
    const unsigned serial = f.serial;
    View::animate(kDuration, 0, AnimationOptionCurveEaseInOut, [moved, gap] { moveBy(moved, -gap); },
                  [key, serial](bool) { finish(key, serial); });
}

bool FolderOpening::isOpen(const View& container) {
    auto& all = folders();
    auto it = all.find(&container);
    return it != all.end() && !it->second.container.expired();
}

}  // namespace ui

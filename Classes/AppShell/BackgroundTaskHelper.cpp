#include "AppShell/BackgroundTaskHelper.h"

#include <atomic>
#include <mutex>

#include "Foundation/DispatchQueue.h"

namespace {
using Registry = fnd::BackgroundTaskRegistry;
using SharedId = std::shared_ptr<std::atomic<BackgroundTaskHelper::TaskId>>;

struct OverlayState {
    std::mutex mu;
    std::function<std::shared_ptr<BackgroundTaskOverlay>()> factory;
    std::shared_ptr<BackgroundTaskOverlay> overlay;
};
OverlayState& overlayState() {
    static OverlayState s;
    return s;
}

// The identifier is shared by the caller's result, the expiry handler and the job, so whoever
// ends the task first leaves the invalid value for the others.
void endShared(const SharedId& id) {
    BackgroundTaskHelper::TaskId t = id->exchange(BackgroundTaskHelper::kInvalid);
    if (t != 0 && t != BackgroundTaskHelper::kInvalid) Registry::end(t);
}

SharedId beginTask() {
    auto id = std::make_shared<std::atomic<BackgroundTaskHelper::TaskId>>(0);
    if (Registry::isMultitaskingSupported()) id->store(Registry::begin([id] { endShared(id); }));
    return id;
}
}  // namespace

BackgroundTaskHelper::TaskId BackgroundTaskHelper::beginBackgroundTaskWithHandler(
    Block block, bool waitUntilDone, const std::optional<std::string>& loadingMessage) {
    SharedId id = beginTask();
    if (waitUntilDone) {
        fnd::DispatchQueue::main()->async([loadingMessage] {
            if (auto o = sharedOverlayCreating()) o->show(loadingMessage);
        });
    }
    fnd::DispatchQueue::global()->async([block = std::move(block), waitUntilDone] {
        if (block) block();
        if (waitUntilDone)
            fnd::DispatchQueue::main()->async([] {
                if (auto o = sharedOverlay()) o->hide();
            });
    });
    return id->load();
}

BackgroundTaskHelper::TaskId BackgroundTaskHelper::beginBackgroundTaskWithHandlerEndBgTaskWhenDone(Block block,
                                                                                                   bool endBgTaskWhenDone) {
    SharedId id = beginTask();
    // Read before the work starts: a quick block that ends its task would otherwise leave the
    // caller the spent identifier.
    const TaskId begun = id->load();
    fnd::DispatchQueue::global()->async([block = std::move(block), endBgTaskWhenDone, id] {
        if (block) block();
        if (endBgTaskWhenDone) endShared(id);
    });
    return begun;
}

void BackgroundTaskHelper::endBackgroundTask(TaskId& identifier) {
    if (identifier == 0 || identifier == kInvalid) return;
    Registry::end(identifier);
    identifier = kInvalid;
}

void BackgroundTaskHelper::setTitle(const std::string& title, const std::string& message, bool indicatorAnimated) {
    if (!sharedOverlay()) return;
    fnd::DispatchQueue::main()->async([title, message, indicatorAnimated] {
        if (auto o = sharedOverlay()) o->setTexts(title, message, indicatorAnimated);
    });
}

void BackgroundTaskHelper::setOverlayFactory(std::function<std::shared_ptr<BackgroundTaskOverlay>()> factory) {
    std::lock_guard g(overlayState().mu);
    overlayState().factory = std::move(factory);
    overlayState().overlay.reset();
}

std::shared_ptr<BackgroundTaskOverlay> BackgroundTaskHelper::sharedOverlay() {
    std::lock_guard g(overlayState().mu);
    return overlayState().overlay;
}

std::shared_ptr<BackgroundTaskOverlay> BackgroundTaskHelper::sharedOverlayCreating() {
    std::lock_guard g(overlayState().mu);
    OverlayState& s = overlayState();
    if (!s.overlay && s.factory) s.overlay = s.factory();
    return s.overlay;
}

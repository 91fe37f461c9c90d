#pragma once
// Runs long work on a background queue inside an application background task, optionally with
// the user waiting behind a loading overlay.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/BackgroundTaskRegistry.h"

// The loading overlay the helper shows (the interface kit's progress overlay implements it).
class BackgroundTaskOverlay {
public:
    virtual ~BackgroundTaskOverlay() = default;
    // Text and no detail text, shown animated.
    virtual void show(const std::optional<std::string>& text) = 0;
    virtual void hide() = 0;
    virtual void setTexts(const std::string& title, const std::string& message, bool indicatorAnimating) = 0;
};

class BackgroundTaskHelper {
public:
    using TaskId = fnd::BackgroundTaskRegistry::TaskId;
    static constexpr TaskId kInvalid = fnd::BackgroundTaskRegistry::kInvalid;
    using Block = std::function<void()>;

    // The task is not ended when the block returns: the caller ends it, or it expires.
    static TaskId beginBackgroundTaskWithHandler(Block block, bool waitUntilDone,
                                                 const std::optional<std::string>& loadingMessage);
    static TaskId beginBackgroundTaskWithHandler(Block block, bool waitUntilDone) {
        return beginBackgroundTaskWithHandler(std::move(block), waitUntilDone, std::nullopt);
    }
    static TaskId beginBackgroundTaskWithHandler(Block block) {
        return beginBackgroundTaskWithHandler(std::move(block), true, std::nullopt);
    }
    // beginBackgroundTaskWithHandler:endBgTaskWhenDone: (the block may be null).
    static TaskId beginBackgroundTaskWithHandlerEndBgTaskWhenDone(Block block, bool endBgTaskWhenDone);
    // Ends the task and sets the identifier to kInvalid; 0 and kInvalid do nothing.
    static void endBackgroundTask(TaskId& identifier);
    // Updates the overlay's texts when it has been shown once.
    static void setTitle(const std::string& title, const std::string& message, bool indicatorAnimated);

    // How the shared overlay is made (the interface kit installs this). Without a factory no
    // overlay is shown.
    static void setOverlayFactory(std::function<std::shared_ptr<BackgroundTaskOverlay>()> factory);
    static std::shared_ptr<BackgroundTaskOverlay> sharedOverlay();

private:
    static std::shared_ptr<BackgroundTaskOverlay> sharedOverlayCreating();
};

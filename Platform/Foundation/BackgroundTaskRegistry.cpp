#include "Foundation/BackgroundTaskRegistry.h"

#include <map>
#include <mutex>

#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace fnd {

namespace {
struct Open {
    Date began;
    std::function<void()> expiry;
};

struct TaskRegistryState {
    std::mutex mu;
    std::map<BackgroundTaskRegistry::TaskId, Open> open;
    BackgroundTaskRegistry::TaskId nextId = 1;
    std::size_t ended = 0;
    bool multitasking = true;
    bool refusing = false;
};

TaskRegistryState& taskRegistryState() {
    static TaskRegistryState* s = [] {
        auto* st = new TaskRegistryState;
        Sandbox::addResetHook([] { BackgroundTaskRegistry::reset(); });
        return st;
    }();
    return *s;
}
}  // namespace

bool BackgroundTaskRegistry::isMultitaskingSupported() {
    std::lock_guard g(taskRegistryState().mu);
    return taskRegistryState().multitasking;
}

void BackgroundTaskRegistry::setMultitaskingSupported(bool supported) {
    std::lock_guard g(taskRegistryState().mu);
    taskRegistryState().multitasking = supported;
}

bool BackgroundTaskRegistry::refusesNewTasks() {
    std::lock_guard g(taskRegistryState().mu);
    return taskRegistryState().refusing;
}

void BackgroundTaskRegistry::setRefusesNewTasks(bool refuses) {
    std::lock_guard g(taskRegistryState().mu);
    taskRegistryState().refusing = refuses;
}

BackgroundTaskRegistry::TaskId BackgroundTaskRegistry::begin(std::function<void()> expirationHandler) {
    TaskRegistryState& s = taskRegistryState();
    std::lock_guard g(s.mu);
    if (s.refusing) return kInvalid;
    TaskId id = s.nextId++;
    s.open.emplace(id, Open{Clock::now(), std::move(expirationHandler)});
    return id;
}

bool BackgroundTaskRegistry::end(TaskId identifier) {
    TaskRegistryState& s = taskRegistryState();
    std::lock_guard g(s.mu);
    if (identifier == 0 || identifier == kInvalid) return false;
    if (s.open.erase(identifier) == 0) return false;
    ++s.ended;
    return true;
}

bool BackgroundTaskRegistry::isOpen(TaskId identifier) {
    std::lock_guard g(taskRegistryState().mu);
    return taskRegistryState().open.count(identifier) > 0;
}

std::vector<BackgroundTaskRegistry::Task> BackgroundTaskRegistry::openTasks() {
    std::lock_guard g(taskRegistryState().mu);
    std::vector<Task> out;
    for (const auto& [id, o] : taskRegistryState().open) out.push_back(Task{id, o.began});
    return out;
}

std::size_t BackgroundTaskRegistry::endedCount() {
    std::lock_guard g(taskRegistryState().mu);
    return taskRegistryState().ended;
}

void BackgroundTaskRegistry::expireAll() {
    std::vector<std::pair<TaskId, std::function<void()>>> handlers;
    {
        std::lock_guard g(taskRegistryState().mu);
        for (const auto& [id, o] : taskRegistryState().open) handlers.emplace_back(id, o.expiry);
    }
    for (auto& [id, handler] : handlers)
        RunLoop::main().post([id = id, handler = handler] {
            if (handler) handler();
            end(id);
        });
}

void BackgroundTaskRegistry::reset() {
    TaskRegistryState& s = taskRegistryState();
    std::lock_guard g(s.mu);
    s.open.clear();
    s.ended = 0;
    s.nextId = 1;
    s.multitasking = true;
    s.refusing = false;
}

}  // namespace fnd

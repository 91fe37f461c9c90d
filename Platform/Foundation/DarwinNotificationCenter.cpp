#include "Foundation/DarwinNotificationCenter.h"

#include <mutex>

namespace fnd {
namespace {
struct Posted {
    std::mutex mu;
    std::vector<std::string> names;
};
Posted& posts() {
    static Posted* p = new Posted;
    return *p;
}
}  // namespace

void DarwinNotificationCenter::post(const std::string& name) {
    std::lock_guard g(posts().mu);
    posts().names.push_back(name);
}

std::vector<std::string> DarwinNotificationCenter::posted() {
    std::lock_guard g(posts().mu);
    return posts().names;
}

void DarwinNotificationCenter::clearPosted() {
    std::lock_guard g(posts().mu);
    posts().names.clear();
}

}  // namespace fnd

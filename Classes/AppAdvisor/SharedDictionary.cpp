/*
 * Hands out one shared map; the lock guards the holder's pointer, not the map's entries, which
 * callers reach without it.
 */
#include "AppAdvisor/SharedDictionary.h"

namespace {
struct SharedDictionaryHolder {
    std::mutex lock;
    std::shared_ptr<SharedDictionary::Dictionary> dictionary;
};
SharedDictionaryHolder& sharedDictionaryHolder() {
    static auto* holder = new SharedDictionaryHolder;
    return *holder;
}
}  // namespace

std::shared_ptr<SharedDictionary::Dictionary> SharedDictionary::getSharedDictionary() {
    auto& h = sharedDictionaryHolder();
    std::lock_guard g(h.lock);
    if (!h.dictionary) h.dictionary = std::make_shared<Dictionary>();
    return h.dictionary;
}

void SharedDictionary::releaseDictionary() {
    auto& h = sharedDictionaryHolder();
    std::lock_guard g(h.lock);
    // A caller still holding the old pointer keeps that map alive, apart from the next one.
    h.dictionary.reset();
}

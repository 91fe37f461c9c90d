/*
 * Keeps one dictionary for the whole process behind a mutex that each operation holds only for its
 * own call, so a read followed by a set is two steps, and another thread can change the key
 * between them.
 */
#include "ContactsBackup/GlobalDictionary.h"

GlobalDictionary& GlobalDictionary::instance() {
    // Never destroyed: background work may still read it while the process ends.
    static GlobalDictionary* shared = new GlobalDictionary;
    return *shared;
}

void GlobalDictionary::set(fnd::Value value, std::string_view key) {
    // A null leaves an earlier value in place; dropping a key takes remove.
    if (value.isNull()) return;
    std::lock_guard g(lock_);
    dict_.insert_or_assign(std::string(key), std::move(value));
}

fnd::Value GlobalDictionary::object(std::string_view key) const {
    std::lock_guard g(lock_);
    auto it = dict_.find(key);
    return it == dict_.end() ? fnd::Value() : it->second;
}

void GlobalDictionary::remove(std::string_view key) {
    std::lock_guard g(lock_);
    if (auto it = dict_.find(key); it != dict_.end()) dict_.erase(it);
}

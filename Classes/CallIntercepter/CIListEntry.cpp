/*
 * Builds list entries and puts a number on the black or the white list through the shared store.
 * place() ties the steps together: it reads the number from the entry, asks listHolding() where it
 * stands, then updates or adds.
 */
#include "CallIntercepter/CIListEntry.h"

#include "CallIntercepter/CallLocation.h"
#include "Foundation/Clock.h"

CIRow CIListEntry::make(const std::string& number, const char* nameKey, const std::string& name, const char* joinWay) {
    return std::make_shared<fnd::Dictionary>(fnd::Dictionary{
        {"PhoneNumber", fnd::Value(number)},
        {nameKey, fnd::Value(name)},
        {"Location", fnd::Value(CallLocation::searchLocation(number))},
        {"JoinTime", fnd::Value(fnd::Clock::now().unixTime())},
        {"JoinWay", fnd::Value(joinWay)},
    });
}

// A value that is not a string reads as empty too, so callers cannot tell it from a missing key.
std::string CIListEntry::text(const fnd::Dictionary& row, const char* key) {
    auto it = row.find(key);
    return it != row.end() && it->second.isString() ? it->second.asString() : std::string();
}

int CIListEntry::otherList(int listType) { return listType == kCIListTypeBlack ? kCIListTypeWhite : kCIListTypeBlack; }

int CIListEntry::listHolding(const std::string& number) {
    auto& store = CIDataManager::shareCallIntercepterData();
    if (store.isOnBlackList(number)) return kCIListTypeBlack;
    if (store.isOnWhiteList(number)) return kCIListTypeWhite;
    return 0;
}

bool CIListEntry::place(const CIRow& entry, int listType) {
    auto& store = CIDataManager::shareCallIntercepterData();
    const int holding = listHolding(text(*entry, "PhoneNumber"));
    // When the target list already holds the number, holding equals listType and the update stays
    // within that list.
    return holding != 0 ? store.updateContact(*entry, holding, listType) : store.addContatct(entry, listType);
}

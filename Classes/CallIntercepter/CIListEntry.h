#pragma once
// A black- or white-list entry as the list and history screens make it, and the rule that a
// number stands on one list at most: putting it on one list rewrites its row there, or moves it
// from the other list.
#include <string>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"

inline constexpr const char* kCIJoinWayHistory = "来自拦截记录";

class CIListEntry {
public:
    // {"PhoneNumber", nameKey ("Name" or "Desc"), "Location", "JoinTime" (now, seconds since
    // 1970), "JoinWay"}; the place is looked up for the number as given.
    static CIRow make(const std::string& number, const char* nameKey, const std::string& name, const char* joinWay);
    // The text under the key; empty when the row has none.
    static std::string text(const fnd::Dictionary& row, const char* key);
    // 100 for 200 and 200 for 100.
    static int otherList(int listType);
    // The list (100 or 200) that holds the number now, or 0.
    static int listHolding(const std::string& number);
    // Puts the entry on the list: the number's row is rewritten in place when the list holds it
    // (keys the entry lacks keep their stored values), moved when the other list holds it, and
    // added otherwise. False when the store refused the change (the lists are as before).
    static bool place(const CIRow& entry, int listType);
};

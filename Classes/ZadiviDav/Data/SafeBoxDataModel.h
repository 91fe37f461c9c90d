#pragma once
// The vault store's model "SafeBoxData", both versions, built in code: the earlier one (1.0) and
// the current one (1.1), which adds the lockout and sound fields of SettingInfos and the prompt
// fields of ConfigInfos. The change between them is one an inferred mapping covers.
#include "Store/ManagedObjectModel.h"

inline constexpr const char* kSafeBoxModelName = "SafeBoxData";

// Registers both versions with the store's model bundle (once; later calls do nothing).
void registerSafeBoxDataModel();
// The two versions themselves, oldest first.
store::ModelPtr safeBoxEarlierModel();
store::ModelPtr safeBoxCurrentModel();

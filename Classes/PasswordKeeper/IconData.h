#pragma once
// The category list of the bundle ("Icons" of IconFile.plist): one dictionary per category with its
// icon under "imgName" and its name under "imgID"; the position is the category's identifier.
#include <mutex>

#include "Foundation/Value.h"

class IconData {
public:
    static IconData& sharedIconData();
    // A copy of the list; empty when the bundle has none.
    fnd::Array getIconData() const;

private:
    IconData();
    void load();
    mutable std::mutex lock_;
    fnd::Array icons_;
};

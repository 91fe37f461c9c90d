#include "ContactsBackup/HumanReadable.h"

#include <cstdio>

#include "Foundation/Bundle.h"

std::string HumanReadable::humanReadableForByte(std::int32_t bytes) {
    // Kilobytes in single precision, as the lists have always shown them: 1,048,577 bytes is just
    // above 1024 KB and so reads 1.00MB.
    const float k = float(double(bytes) * (1.0 / 1024));
    char number[64];
    const char* unit;
    if (!(k > 1)) {
        std::snprintf(number, sizeof number, "%d", int(bytes));
        unit = "bytes";
    } else if (k <= 1024) {
        std::snprintf(number, sizeof number, "%.2f", double(k));
        unit = "KB";
    } else {
        std::snprintf(number, sizeof number, "%.2f", double(k / 1024));
        unit = "MB";
    }
    return number + fnd::localizedString(unit);
}

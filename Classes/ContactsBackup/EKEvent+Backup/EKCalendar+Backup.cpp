/*
 * Translates a calendar's title and colour to and from record values, with colour components from
 * 0 to 1 held as bytes.
 */
#include "ContactsBackup/EKEvent+Backup/EKCalendar+Backup.h"

#include <algorithm>

fnd::Value BackupCalendar::valueForKey(std::string_view key) const {
    if (key == "title") return calendar_.title.empty() ? fnd::Value() : fnd::Value(calendar_.title);
    if (key == "CGColor") {
        fnd::Data bytes;
        // Clamping comes first because a double outside the byte's range has no defined
        // conversion; 0.5 becomes 127.
        for (double c : calendar_.color) bytes.push_back(std::uint8_t(std::clamp(c, 0.0, 1.0) * 255));
        return fnd::Value(std::move(bytes));
    }
    return {};
}

void BackupCalendar::setValue(const fnd::Value& value, std::string_view key) {
    if (key == "title") {
        calendar_.title = value.isString() && !value.asString().empty() ? value.asString() : "无标题的日历";
    } else if (key == "CGColor" && value.isData()) {
        const fnd::Data& bytes = value.asData();
        std::vector<double> color(4, 0.0);
        // The colour ends up with four components whatever the input: bytes past the fourth are
        // ignored and absent ones stay 0.
        for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i) color[i] = bytes[i] / 255.0;
        if (bytes.size() == 3) color[3] = 1.0;
        calendar_.color = color;
    }
}

#include "ZadiviDav/Views/Base/ClockText.h"

#include <cmath>

#include "Foundation/Format.h"

std::optional<std::string> vaultClockText(double seconds, std::string_view sign, bool atLeastOne) {
    // The range is checked before rounding: a huge value or NaN has no whole count of seconds.
    if (!(seconds >= 0) || seconds >= 86399.5) return std::nullopt;
    const long s = std::lround(seconds);
    const std::string head(sign);
    if (s < 60) return fnd::format(head + "00:%02d", {atLeastOne && s == 0 ? 1L : s});
    if (s < 3600) return fnd::format(head + "%02d:%02d", {s / 60, s % 60});
    return fnd::format(head + "%02d:%02d:%02d", {s / 3600, s % 3600 / 60, s % 60});
}

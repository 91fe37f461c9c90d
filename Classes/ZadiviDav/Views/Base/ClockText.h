#pragma once
// The vault's time texts for durations and playing positions: seconds rounded to the nearest whole
// second (halves away from zero), then "00:SS", "MM:SS" or "HH:MM:SS" behind an optional sign.
#include <optional>
#include <string>
#include <string_view>

// None for a negative value, one that is no number, and from a day on (86400 s). `atLeastOne`
// shows a rounded 0 as 00:01, the shortest duration a list shows.
std::optional<std::string> vaultClockText(double seconds, std::string_view sign = {}, bool atLeastOne = false);

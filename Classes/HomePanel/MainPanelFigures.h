#pragma once
// The rules by which the home panel fills each tile from live data: unread blocked calls, used
// memory, mobile data against the plan, contacts changed since the last backup, vault state,
// charge level and free disk space. They read the modules through MainPanelModules.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}
class MetroButton;

namespace MainPanelFigures {

inline constexpr int kTileTagBase = 1000;
inline constexpr int kTileCount = 12;

// Fills the tile whose tag is 1000 + index by its rule, then redraws it; other tags only redraw.
void updateMetroButtonContent(MetroButton& tile);

// The byte count as at most four digits and a unit: style 1 for 100 and more, else style 2;
// "B" (but "M" for 0 bytes), "K", "M", "G", no unit beyond.
void readableNetworkInfo(MetroButton& tile, std::uint64_t bytes);

// The traffic pie of a used percentage: the remaining share of the pie over its circle, yellow
// when warning. The plain traffic icon on hardware without the pie artwork.
std::shared_ptr<const ui::Image> iconForDataUsage(int usedPercent, bool warning);

// The charge tile (tag 1006) for a state and level.
void updateChargeTile(MetroButton& tile, int chargeState, float chargeLevel);
// The battery icon of a level when not charging.
const char* batteryIconName(float chargeLevel);

// Used memory in whole percent, or none when the figures cannot be read (or total is 0).
std::optional<std::int64_t> usedMemoryPercent();
// Used memory above this many percent calls for acceleration.
inline constexpr std::int64_t kMemoryBulletinThreshold = 80;

}  // namespace MainPanelFigures

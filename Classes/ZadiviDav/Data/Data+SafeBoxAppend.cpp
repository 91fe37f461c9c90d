#include "ZadiviDav/Data/Data+SafeBoxAppend.h"

#include <random>

fnd::Data getRemainData() {
    // The pad only has to vary; a per-thread generator seeded once from the system is plenty.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> byte(1, 127);
    fnd::Data pad(8);
    for (auto& b : pad) b = std::uint8_t(byte(engine));
    return pad;
}

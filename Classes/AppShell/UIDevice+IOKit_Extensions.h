#pragma once
// CPU load and a few hardware queries of the current device (Linux-backed; SysUtils::paths()).
#include <cstdint>

std::uint32_t getSysInfo(unsigned setting);
std::uint32_t cpuFrequency();
std::uint32_t busFrequency();
std::uint32_t maxSocketBufferSize();
// Fraction (0..1) of CPU time in use since the previous call (since boot on the first call),
// from the per-CPU lines of <proc>/stat.
float cpuUsagePercent();
// Free memory in whole mebibytes; 2147483647.0 when the statistics cannot be read.
double availableMemory();
// Forgets the previous CPU sample (tests).
void resetCpuUsageSample();

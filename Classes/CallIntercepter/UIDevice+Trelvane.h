#pragma once
// The SIM's SMS service-centre number, from the telephony stack.
#include <optional>
#include <string>

// Absent without a SIM or where the telephony functions are missing.
std::optional<std::string> getSMSCenterNumber();

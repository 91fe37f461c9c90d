#pragma once
// A process record: its arguments, command line and id.
#include <cstdint>
#include <string>

class Task {
public:
    std::string args;
    std::string command_line;
    std::int32_t pid = 0;
};

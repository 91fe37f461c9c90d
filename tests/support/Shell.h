#pragma once
// Peer tools (sqlite3, openssl, python3) as tests run them through the shell.
#include <cstdio>
#include <string>

namespace shell {

// What `command` prints on its standard output; "" when it cannot be started.
inline std::string output(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

}  // namespace shell

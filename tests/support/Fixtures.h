#pragma once
#include <string>

// Path of a file in tests/fixtures.
inline std::string fixturePath(const std::string& name) { return std::string(HALVERN_TEST_FIXTURES) + "/" + name; }

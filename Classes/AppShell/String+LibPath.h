#pragma once
#include <string>

// The user domain's Library folder; the vault's file layer and the Core Data provider build their
// paths on it.
std::string libPath();

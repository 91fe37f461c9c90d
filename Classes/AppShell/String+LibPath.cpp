#include "AppShell/String+LibPath.h"

#include "Foundation/Sandbox.h"

std::string libPath() { return fnd::Sandbox::library(); }

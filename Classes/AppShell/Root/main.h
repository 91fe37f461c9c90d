#pragma once
// The app's entry: installs the application object and its delegate and launches them. The caller
// (the device simulator) owns the run loop afterwards.
#include "Foundation/Value.h"

int HalvernMain(const fnd::Value& launchOptions = {});

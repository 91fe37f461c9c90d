#pragma once
// The app's entry: installs the application object and its delegate and launches them. The caller
// (the device simulator) owns the run loop afterwards.
#include "Foundation/Value.h"

int HalvernMain(const fnd::Value& launchOptions = {});

// What a killed run left half done, put right before anything reads it: in-place conversions of
// the vault finished or undone, and the temporary files of atomic writers whose process is gone
// removed from the sandbox. HalvernMain runs it first.
void recoverInterruptedWrites();

#pragma once
// The picture before the phone's back camera: one file in the home folder, kept from run to run,
// that the camera's frames show; each picture (or video) put before it is also the next shot the
// camera takes.
#include <string>

class Simulator;

namespace sim::camera {

// The picture before the back camera now, or "" when nothing is.
std::string picture(const Simulator& sim);
// Installs the back camera as the device state says: before its picture, or no camera at all
// while the app's camera permission is revoked.
void apply(Simulator& sim);

}  // namespace sim::camera

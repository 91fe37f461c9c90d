/*
 * Checks both coordinates, then has GeographicLib solve the inverse geodesic problem between them
 * on the WGS84 ellipsoid.
 */
#include "Device/Location.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>

namespace dev {

namespace {
bool valid(const LocationCoordinate2D& c) {
    // Longitude has no range limit, only finiteness, so 190 passes while a latitude of 90.5 does
    // not.
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90;
}
}  // namespace

double Location::distanceFromLocation(const Location& other) const {
    if (!valid(coordinate_) || !valid(other.coordinate_)) return std::numeric_limits<double>::quiet_NaN();
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(coordinate_.latitude, coordinate_.longitude, other.coordinate_.latitude,
                                             other.coordinate_.longitude, metres);
    return metres;
}

}  // namespace dev

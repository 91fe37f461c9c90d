#pragma once
// A place on the earth: latitude and longitude in degrees (WGS84), and the geodesic distance
// between two places as the phone's location type measures it.
namespace dev {

struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
};

class Location {
public:
    Location() = default;
    Location(double latitude, double longitude) : coordinate_{latitude, longitude} {}
    explicit Location(LocationCoordinate2D c) : coordinate_(c) {}

    const LocationCoordinate2D& coordinate() const { return coordinate_; }
    // Metres along the shortest path on the WGS84 ellipsoid; NaN for a latitude outside -90..90
    // or a coordinate that is not a number.
    double distanceFromLocation(const Location& other) const;

private:
    LocationCoordinate2D coordinate_;
};

}  // namespace dev

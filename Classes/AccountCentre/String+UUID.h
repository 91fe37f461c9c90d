#pragma once
// The device id the account service knows the phone by ("mid").
#include <string>

// The MD5 (32 upper-case hexadecimal digits) of the device's link-level address; without one, the
// id kept in the standard user defaults under "AppVeltoContactUniqueIdentifier". That key is shared
// with Helper::getUuid, which keeps a raw UUID there: a stored text of 33 characters or more is
// such a UUID and is replaced by its MD5; a shorter one is the id itself; none is made from a new
// UUID the same way. Both forms are stored back.
std::string getUuid();

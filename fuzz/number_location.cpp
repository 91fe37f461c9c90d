// The number-location files: the input is telnum.dat (its length in the first two bytes), then
// locate.dat; numbers of every kind are looked up in them.
#include "CallIntercepter/NumberLocation.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(number_location) {
    fuzz::Input in(data, size);
    std::size_t telnumSize = in.u16();
    std::string folder = fnd::Sandbox::tmp() + "/location";
    fnd::FileManager::createDirectory(folder);
    fnd::FileManager::writeFile(folder + "/telnum.dat", in.bytes(telnumSize), false);
    fnd::FileManager::writeFile(folder + "/locate.dat", in.rest(), false);
    for (const char* number : {"13912345678", "+8618612345678", "01062345678", "075512345678", "0351", "400800",
                               "1", "", "17951139123456789", "0086-10-1234"}) {
        std::string province, city, op;
        lookupNumberLocation(number, &province, &city, &op, folder);
    }
    return 0;
}

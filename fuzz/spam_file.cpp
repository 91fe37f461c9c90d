// The nuisance-number files (spam.dat, localspam.dat), searched for numbers of every rule.
#include "CallIntercepter/SpamFile.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(spam_file) {
    std::string path = fuzz::writeTemporary("spam.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* number : {"13912345678", "+8613912345678", "01062345678", "075512345678", "95555", "4008123123",
                               "10086", "1", "", "12345678901234567890"}) {
        SpamRecord r;
        searchSpamFile(number, path, r);
    }
    return 0;
}

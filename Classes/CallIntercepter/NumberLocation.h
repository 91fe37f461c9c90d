#pragma once
// Where a Chinese phone number is registered, read from telnum.dat (mobile number blocks) and
// locate.dat (places). The reader keeps no state between look-ups and checks every offset, length
// and count it reads against the file, so a short or garbled file gives "not found".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NumberLocationFiles {
    int telnum = -1;
    int locate = -1;
    std::uint64_t telnumSize = 0;
    std::uint64_t locateSize = 0;
    struct Group {
        std::uint16_t prefix = 0;
        std::uint64_t start = 0;
        std::uint16_t length = 0;
    };
    std::vector<Group> groups;
};

// 1 when found (the three texts set, the operator empty for fixed lines and unknown prefixes),
// 0 otherwise (texts untouched). The files come from the bundle unless a folder is given.
int lookupNumberLocation(std::string_view number, std::string* province, std::string* city, std::string* operatorName);
int lookupNumberLocation(std::string_view number, std::string* province, std::string* city, std::string* operatorName,
                         const std::string& folder);

// The number without its dial prefixes (a view into the given text).
std::string_view normalizeNumberPrefix(std::string_view number, bool countryPrefixesOnly);

bool openLocationFiles(NumberLocationFiles& files, const std::string& folder);
void closeLocationFiles(NumberLocationFiles& files);
// 0 when found, -1 otherwise; dispatches on the first character.
int findNumberLocation(NumberLocationFiles& files, std::string_view number, std::string& province, std::string& city,
                       std::string& operatorName, int* areaCode);
int findMobileLocation(NumberLocationFiles& files, std::string_view number, std::string& province, std::string& city,
                       std::string& operatorName, int* areaCode);
int findLandlineLocation(NumberLocationFiles& files, std::string_view number, std::string& province,
                         std::string& city, int* areaCode);
void operatorNameForPrefix(std::string_view number, std::string& operatorName);
// The province is the bytes up to the first space; the city the rest without spaces.
void splitPlaceText(const char place[26], std::string& province, std::string& city);

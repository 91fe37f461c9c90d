#pragma once
// Where a Chinese phone number is registered, read from telnum.dat (mobile number blocks) and
// locate.dat (places). Both files of a folder are read once and kept in memory until the kernel
// reports a change to them (an update replaces them); the next look-up then reads them again.
// Every offset, length and count is checked against the bytes, so a short or garbled file gives
// "not found".
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The two files as a look-up reads them.
struct NumberLocationFiles {
    struct Group {
        std::uint16_t prefix = 0;
        std::uint64_t start = 0;
        std::uint16_t length = 0;
    };
    std::span<const std::uint8_t> telnum, locate;
    std::span<const Group> groups;
    std::shared_ptr<const void> owner;  // keeps the bytes above while the look-up runs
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

#pragma once
// Class-level helpers many modules share: contacts count, interface sounds, text measures, file
// sizes, the device identifier and date arithmetic.
#include <cstdint>
#include <string>
#include <string_view>

class Helper {
public:
    // People in the address book; 0 when it cannot be opened.
    static long contactsCountInAddressBook();
    // People added since the last contacts backup recorded its count under
    // "KeyContactsNumberBackup" (all of them when no backup did).
    static long hasChangedContacts();

    // Interface sounds, only while "KeySoundOpen" is on: 0 "done_dengdeng.caf", 1
    // "scroll_list.mp3", 2 "1.aif", 3 "2.aif"; other types play nothing. A new sound stops the one
    // playing. Main thread.
    static void playSound(int type);

    // The file's size in bytes; 0 when it cannot be read.
    static std::uint64_t getFileSizeWithPath(const std::string& path);

    // Display length: every UTF-16 unit whose UTF-8 form has exactly 3 bytes (most CJK
    // characters) weighs 1, every other unit 0.5.
    static float textLength(std::string_view text);
    // The longest prefix whose display length does not exceed the limit. A surrogate pair that
    // the limit would cut in half is left out whole.
    static std::string subString(std::string_view text, unsigned limitLength);
    // NO for the empty or a pure ASCII text; otherwise YES when every character lies in U+4E00 to
    // U+9FFF.
    static bool isAllUTF8ChineseWithString(std::string_view text);

    // The device identifier: the MD5 (upper case) of the MAC address text when there is one,
    // otherwise a UUID text kept in the standard user defaults under
    // "AppVeltoContactUniqueIdentifier" (made and stored on first need).
    static std::string getUuid();
};

#include "Helper.h"

#include <memory>
#include <mutex>
#include <random>

#include "Configuration.h"
#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"
#include "String+MD5.h"
#include "String+Macaddress.h"

namespace {

constexpr const char* kUuidDefault = "AppVeltoContactUniqueIdentifier";

float unitWeight(char16_t u) {
    // Units from U+0800 up take three UTF-8 bytes, except surrogate halves, which have no UTF-8
    // form of their own.
    const bool threeBytes = u >= 0x800 && !(u >= 0xD800 && u <= 0xDFFF);
    return threeBytes ? 1.0f : 0.5f;
}

std::string newUuidText() {
    std::random_device rd;
    std::uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = std::uint8_t(r >> (8 * k));
    }
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string h = fnd::text::hex(b, sizeof b, true);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace

long Helper::contactsCountInAddressBook() {
    const auto book = dev::AddressBook::create();
    return book ? long(book->personCount()) : 0;
}

long Helper::hasChangedContacts() {
    const std::int32_t backedUp = Configuration::intForKey("KeyContactsNumberBackup");
    return contactsCountInAddressBook() - (backedUp == Configuration::kNoInt ? 0 : backedUp);
}

void Helper::playSound(int type) {
    if (!Configuration::objectForKey("KeySoundOpen").truth()) return;
    static const struct { const char* name; const char* ext; } kSounds[] = {
        {"done_dengdeng", "caf"}, {"scroll_list", "mp3"}, {"1", "aif"}, {"2", "aif"}};
    if (type < 0 || type >= int(std::size(kSounds))) return;
    // The one shared player: each sound replaces the last.
    static std::mutex lock;
    static std::shared_ptr<dev::AudioPlayer> player;
    std::lock_guard g(lock);
    if (player && player->isPlaying()) player->stop();
    player = dev::AudioPlayer::create(fnd::Bundle::main().pathForResource(kSounds[type].name, kSounds[type].ext));
    if (player) player->play();
}

std::uint64_t Helper::getFileSizeWithPath(const std::string& path) {
    const auto attrs = fnd::FileManager::attributes(path);
    return attrs ? attrs->size : 0;
}

float Helper::textLength(std::string_view text) {
    float sum = 0;
    for (char16_t u : fnd::text::toUtf16(text)) sum += unitWeight(u);
    return sum;
}

std::string Helper::subString(std::string_view text, unsigned limitLength) {
    const std::u16string units = fnd::text::toUtf16(text);
    float sum = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        sum += unitWeight(units[i]);
        if (sum > float(limitLength)) return fnd::text::prefixUtf16(text, i);
    }
    return std::string(text);
}

bool Helper::isAllUTF8ChineseWithString(std::string_view text) {
    if (text.size() == fnd::text::utf16Length(text)) return false;
    return fnd::text::allInRange(text, 0x4E00, 0x9FFF);
}

std::string Helper::getUuid() {
    if (auto mac = getMacAddress()) return md5String(*mac);
    static std::mutex lock;
    std::lock_guard g(lock);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const fnd::Value stored = defaults.objectForKey(kUuidDefault);
    if (stored.isString() && !stored.asString().empty()) return stored.asString();
    std::string uuid = newUuidText();
    defaults.setObject(fnd::Value(uuid), kUuidDefault);
    return uuid;
}

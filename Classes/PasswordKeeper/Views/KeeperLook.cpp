/*
 * Gathers the helpers the keeper's screens call for texts, pictures, buttons and stored fields.
 * The two deciphering functions fetch the master password from DataManager for each call and wipe
 * their copy once the fields have been tried, so no key is held between calls.
 */
#include "PasswordKeeper/Views/KeeperLook.h"

#include "Foundation/Bundle.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"
#include "Store/ManagedObject.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "TrelvaneWorks/VaultButton.h"

namespace keeper {

DataManager& store() { return DataManager::sharedDataManager(); }

std::string text(const char* key) { return fnd::localizedString(key); }

ui::Font heiti(double size) { return kit::heitiMedium(size); }

std::shared_ptr<ui::Image> fileImage(const std::string& name) { return ui::Image::imageFromBundleFile(name); }

std::shared_ptr<const ui::Image> stretchedFile(const std::string& name, int leftCap, int topCap) {
    return kit::stretchable(fileImage(name), leftCap, topCap);
}

std::shared_ptr<const ui::Image> stretchedNamed(const std::string& name, int leftCap, int topCap) {
    return kit::stretchable(ui::Image::imageNamed(name), leftCap, topCap);
}

std::string textOf(const store::ObjectPtr& row, const char* key) {
    // A missing row is treated as a null value, so the one isString test below covers both cases.
    const fnd::Value& v = row ? row->valueForKey(key) : fnd::Value::null();
    return v.isString() ? v.asString() : std::string();
}

// 0 is also the identifier of the first known icon, so a caller cannot tell a missing row from
// that category by the result.
std::int64_t categoryIdOf(const store::ObjectPtr& row) { return row ? row->valueForKey("categoryId").asInt() : 0; }

std::string decipheredField(const fnd::Value& field) {
    if (!field.isData()) return {};
    auto key = DataManager::getAppPassword();
    if (!key) return {};
    auto plain = decryptWithAlgorithmType(field.asData(), kCipherType3DES, *key);
    // The key is wiped before the result is looked at, so a failed decipher leaves no copy here
    // either.
    wipeSecret(*key);
    if (!plain) return {};
    // The text is copied out before the buffer is wiped. The returned string is itself plain text
    // and is the caller's to look after.
    std::string text(plain->begin(), plain->end());
    wipeSecret(*plain);
    return text;
}

// Tries the deciphering and keeps only whether it worked. An account with none of these fields as
// data counts as readable, while a missing account or password gives false.
bool readsUnderPasswordInMemory(const store::ObjectPtr& account) {
    auto key = DataManager::getAppPassword();
    if (!account || !key) return false;
    bool reads = true;
    for (const char* name : {"password", "dataAccount", "dataUserNotes"}) {
        // Older layouts lack some of these attributes, so each name is checked before it is read.
        if (!account->hasAttribute(name)) continue;
        const fnd::Value& field = account->valueForKey(name);
        if (!field.isData()) continue;
        auto plain = decryptWithAlgorithmType(field.asData(), kCipherType3DES, *key);
        if (plain) wipeSecret(*plain);
        // One failure settles the answer, yet the loop goes on to its end: if password deciphers
        // and dataAccount does not, reads stays false whatever dataUserNotes gives.
        reads = reads && plain.has_value();
    }
    wipeSecret(*key);
    return reads;
}

std::shared_ptr<ui::Button> barBackButton() {
    auto b = vaultButton(ui::Rect(5, 7, 50, 29), "nav_button_back_normal.png", "nav_button_back_click.png", text("  Back"),
                         heiti(13));
    // The resting picture is set unstretched, unlike in barRightButton, where a left cap of 10
    // lets it fit different widths.
    b->setBackgroundImage(fileImage("nav_button_back_normal.png"), ui::ControlStateNormal);
    return b;
}

std::shared_ptr<ui::Button> barRightButton(const ui::Rect& frame, const std::string& title, const ui::Font& font) {
    auto b = vaultButton(frame, "btn_right_green.png", "btn_right_green_click.png", title, font);
    b->setBackgroundImage(stretchedFile("btn_right_green.png", 10, 0), ui::ControlStateNormal);
    return b;
}

std::shared_ptr<ui::Button> paleButton(const ui::Rect& frame, const std::string& title, const ui::Font& font) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImage(stretchedNamed("backup_button_click.png", 10, 0), ui::ControlStateNormal);
    b->setBackgroundImage(stretchedNamed("backup_button_normal.png", 10, 0), ui::ControlStateHighlighted);
    b->setTitle(title);
    b->titleLabel().setFont(font);
    b->setTitleColor(kGreenTitle);
    b->setTitleColor(ui::Color::gray(), ui::ControlStateHighlighted);
    return b;
}

}  // namespace keeper

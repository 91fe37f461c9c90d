// The payload cipher against nettle's DES, and what it refuses.
#include <gtest/gtest.h>
#include <nettle/des.h>

#include <string>

#include "AppShell/BackupPayload.h"
#include "Foundation/Bundle.h"

namespace {

// DES-ECB with PKCS#7 padding under the settings file's key, written straight on nettle.
fnd::Data nettleDes(const fnd::Data& plain) {
    const std::string key = fnd::Bundle::main().settingString("kBackupPayloadKey");
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const std::uint8_t*>(key.data()));
    fnd::Data padded = plain;
    const std::size_t pad = 8 - plain.size() % 8;
    padded.insert(padded.end(), pad, std::uint8_t(pad));
    fnd::Data out(padded.size());
    des_encrypt(&ctx, padded.size(), out.data(), padded.data());
    return out;
}
}  // namespace

TEST(BackupPayload, IsDesEcbWithPkcs7UnderTheBundleKey) {
    ASSERT_EQ(fnd::Bundle::main().settingString("kBackupPayloadKey").size(), 8u);
    for (const std::string text : {"5", "12345678", "2013-05-01 10:20:30"}) {
        auto cipher = encryptBackupPayload(fnd::bytesOf(text));
        ASSERT_TRUE(cipher) << text;
        EXPECT_EQ(*cipher, nettleDes(fnd::bytesOf(text))) << text;
        EXPECT_EQ(decryptBackupPayload(*cipher), fnd::bytesOf(text));
    }
}

TEST(BackupPayload, RefusesWhatItCannotCipher) {
    EXPECT_FALSE(encryptBackupPayload({}));
    EXPECT_FALSE(decryptBackupPayload({}));
    EXPECT_FALSE(decryptBackupPayload(fnd::bytesOf("seven!!")));  // not whole blocks
    auto cipher = *encryptBackupPayload(fnd::bytesOf("3"));
    cipher.back() ^= 0x5A;  // the padding no longer checks out
    EXPECT_FALSE(decryptBackupPayload(cipher));
}

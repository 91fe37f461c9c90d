// Another program reads what the vault wrote: from the password alone, with nettle and the file
// formats (none of the vault's own code), the file key comes out of "AppDataInfos.db" and a stored
// picture back to its JPEG bytes; and the sqlite3 tool finds "SafeBox.sqlite" sound, with the
// default album in it.
#include <nettle/aes.h>
#include <nettle/md5.h>

#include <array>
#include <cstdio>
#include <map>

#include "Foundation/Bundle.h"
#include "SafeBoxTestSupport.h"
#include "support/Fixtures.h"
#include "support/Shell.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::array<std::uint8_t, 16> md5(const Bytes& in) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, in.size(), in.data());
    std::array<std::uint8_t, 16> out;
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

// AES-256-ECB decipher, then the count byte at the end says how much padding to drop.
Bytes decipher(const Bytes& cipher, const std::array<std::uint8_t, 32>& key) {
    aes256_ctx ctx;
    aes256_set_decrypt_key(&ctx, key.data());
    Bytes plain(cipher.size());
    aes256_decrypt(&ctx, cipher.size(), plain.data(), cipher.data());
    if (plain.empty() || plain.back() < 1 || plain.back() > 16) return {};
    plain.resize(plain.size() - plain.back());
    return plain;
}

std::array<std::uint8_t, 32> joined(const std::array<std::uint8_t, 16>& first, const std::array<std::uint8_t, 16>& second) {
    std::array<std::uint8_t, 32> k;
    std::copy(first.begin(), first.end(), k.begin());
    std::copy(second.begin(), second.end(), k.begin() + 16);
    return k;
}

// Password fields (version "1.0.1"): MD5 of the text, then MD5 of that digest.
std::array<std::uint8_t, 32> passwordKey(const std::string& text) {
    auto first = md5(Bytes(text.begin(), text.end()));
    return joined(first, md5(Bytes(first.begin(), first.end())));
}

// File contents: MD5 of the key text, then MD5 of the key text reversed.
std::array<std::uint8_t, 32> fileKey(const std::string& text) {
    return joined(md5(Bytes(text.begin(), text.end())), md5(Bytes(text.rbegin(), text.rend())));
}

std::uint64_t le(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The credential file: a 16-bit rotation, then the typed records cut into `chunks` pieces and
// rotated; each record is id (u32), kind (u8), length (u64, value + 8), value, 8 pad bytes.
std::map<std::uint32_t, Bytes> readCredentialRecords(const Bytes& file, std::size_t chunks) {
    const std::size_t r = le(file.data(), 2) % chunks, L = file.size() - 2, chunk = L / chunks;
    Bytes plain(L);
    std::size_t from = 2;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t c = (r + i) % chunks, start = c * chunk, length = c == chunks - 1 ? L - start : chunk;
        std::copy_n(file.begin() + std::ptrdiff_t(from), length, plain.begin() + std::ptrdiff_t(start));
        from += length;
    }
    std::map<std::uint32_t, Bytes> records;
    for (std::size_t at = 0; at + 13 <= plain.size();) {
        const std::uint64_t length = le(&plain[at + 5], 8);
        records[std::uint32_t(le(&plain[at], 4))] = Bytes(plain.begin() + std::ptrdiff_t(at + 13),
                                                          plain.begin() + std::ptrdiff_t(at + 13 + length - 8));
        at += 13 + length;
    }
    return records;
}

// A picture file: the original length L (u32), the rest of the original from the head on, and at L
// the head (at most 1024 bytes) enciphered.
Bytes readPicture(const Bytes& file, const std::string& key) {
    const std::size_t L = le(file.data(), 4);
    Bytes head = decipher(Bytes(file.begin() + std::ptrdiff_t(L), file.end()), fileKey(key));
    Bytes out = head;
    out.insert(out.end(), file.begin() + std::ptrdiff_t(head.size()), file.begin() + std::ptrdiff_t(L));
    return out;
}

class SafeBoxPeerTest : public SafeBoxTest {};

}  // namespace

TEST_F(SafeBoxPeerTest, APeerReadsTheVaultFromThePasswordAlone) {
    const std::string password = "open sesame 9";
    const Bytes jpeg = *fnd::FileManager::readFile(fixturePath("vault/exif-long-header.jpg"));
    ASSERT_TRUE(vault().createAudio(password, 2));
    ASSERT_EQ(vault().createDefaultDirectory("我的相册", 1), 0);
    ASSERT_EQ(vault().addPicWithData(jpeg, *fnd::FileManager::readFile(fixturePath("vault/jfif-small.jpg")), 0, 2), 0);
    relaunch();  // the app is gone; only its files are left

    const auto records = readCredentialRecords(readAll(credentialPath()), 8);
    ASSERT_TRUE(records.count(0x10004) && records.count(0x10005));
    const std::string constant = fnd::Bundle::main().settingString("kSafeBoxVerifierConstant");
    EXPECT_EQ(decipher(records.at(0x10004), passwordKey(password)), Bytes(constant.begin(), constant.end()));
    const Bytes key = decipher(records.at(0x10005), passwordKey(password));
    ASSERT_EQ(key.size(), 8u);

    const std::string db = storePath();
    EXPECT_EQ(shell::output("sqlite3 '" + db + "' 'PRAGMA integrity_check;'"), "ok\n");
    EXPECT_EQ(shell::output("sqlite3 '" + db + "' \"SELECT ZDIRNAME FROM ZDIRECTORYINFOS WHERE ZDIRID = 0 AND ZFILETYPE = 1;\""), "我的相册\n");
    std::string name = shell::output("sqlite3 '" + db +
                           "' \"SELECT ZFILENAME FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) WHERE Z_NAME = 'PicInfos';\"");
    ASSERT_EQ(name.size(), 37u) << name;
    name.pop_back();
    EXPECT_EQ(readPicture(readAll(fnd::path::join(imageFolderPath(), name)), std::string(key.begin(), key.end())), jpeg);
}

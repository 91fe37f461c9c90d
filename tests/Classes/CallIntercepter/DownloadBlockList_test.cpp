#include <gtest/gtest.h>

#include "CISettings.h"
#include "Configuration.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Data+md5.h"
#include "Device/Telephony.h"
#include "DownloadBlockList.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "GZipUtils.h"
#include "String+MD5.h"
#include "SysUtils.h"

namespace {
fnd::Data bytes(std::string_view s) { return fnd::Data(s.begin(), s.end()); }
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

TEST(DownloadBlockList, QueryCarriesTheEncipheredAreaChecksumAndToken) {
    auto& center = dev::TelephonyCenter::defaultCenter();
    center.setSmsServiceCenterNumber(std::string("+8613800755500"));
    EXPECT_FALSE(DownloadBlockList::requestQuery(2));
    std::string q = *DownloadBlockList::requestQuery(0);
    // No local file: an empty checksum.
    std::string area = DownloadBlockList::encipheredArea();
    std::string head = "Id=" + SysUtils::uniqueIdentifier() + "&UiVer=10008&MyVer=" +
                       fnd::Bundle::main().shortVersionString() + "&Area=" + area + "&CheckSum=&Type=default";
    ASSERT_EQ(q.substr(0, head.size()), head);
    std::string token = lower(md5String("Zd#blkList" + lower(md5String(head)) + "@v2013"));
    EXPECT_EQ(q.substr(head.size()), "&Token=" + token);
    // The area deciphers back to the service-centre number.
    const char key[] = "kelp*-ra";
    auto sealed = crypto::base64Decode(area);
    ASSERT_TRUE(sealed);
    auto plain = crypto::decrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                 std::span(reinterpret_cast<const std::uint8_t*>(key), 8), {}, *sealed);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "+8613800755500");

    CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
    std::string harass = *DownloadBlockList::requestQuery(1);
    auto sum = md5(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()));
    EXPECT_NE(harass.find("&CheckSum=" + sum + "&Type=harass&Token="), std::string::npos);

    center.setSmsServiceCenterNumber(std::nullopt);
    EXPECT_EQ(DownloadBlockList::encipheredArea(), "");
}

TEST(DownloadBlockList, RepliesAndDownloadsReplaceTheFileOnlyWhenSound) {
    CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
    auto old = *fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList());
    fnd::Data fresh = bytes("a newer nuisance file");
    std::string freshSum = md5(fresh);
    DownloadBlockList client;
    struct Reply {
        int status;
        std::string body;
        bool offered;
    } replies[] = {
        {200, R"({"retcode":0,"checksum":")" + md5(old) + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, R"({"retcode":1,"checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, R"({"retcode":0,"url":"http://127.0.0.1/x.gz"})", false},
        {500, R"({"retcode":0,"checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, "not json", false},
        {200, R"({"retcode":"0","checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", true},
    };
    for (const auto& r : replies) EXPECT_EQ(client.acceptReply(r.status, bytes(r.body)), r.offered) << r.body;
    EXPECT_EQ(client.offeredAddress(), "http://127.0.0.1/x.gz");

    for (const fnd::Data& bad : {fnd::Data{}, bytes("not gzip at all"), GZipUtils::GZipCompressData(bytes("substituted")),
                                 GZipUtils::GZipCompressData(fnd::Data{})}) {
        EXPECT_FALSE(client.installDownload(bad));
        EXPECT_EQ(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()), old);
    }
    EXPECT_TRUE(client.installDownload(GZipUtils::GZipCompressData(fresh)));
    EXPECT_EQ(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()), fresh);
    EXPECT_FALSE(fnd::FileManager::fileExists(DownloadBlockList::_filePathForLocalSpamList() + ".tmp"));
}

#pragma once
// Keeps the downloaded nuisance-number file (localspam.dat) up to date: asks the block-list
// service whether a newer file exists, asks the user, downloads the gzip-compressed file, checks
// it against the checksum the service announced and replaces the local copy atomically.
#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/Value.h"

class DownloadBlockListDelegate {
public:
    virtual ~DownloadBlockListDelegate() = default;
    virtual void downloadFinished() {}
    virtual void downloadFailedWithError(const std::string& domain, int code) { (void)domain, (void)code; }
};

class DownloadBlockList {
public:
    DownloadBlockListDelegate* delegate = nullptr;  // not owned

    // The query of a check request for type 0 ("default") or 1 ("harass"), with its token;
    // none for another type.
    static std::optional<std::string> requestQuery(int type);
    // The area text sent (enciphered) with the request: the code of the province chosen for the
    // balance query, else the SMS service-centre number; none when neither is known.
    static std::optional<std::string> areaText();
    // "Area": the area text enciphered with DES-ECB/PKCS#7 under the service's key, in Base64;
    // empty when there is no area text.
    static std::string encipheredArea();

    // Reads a check reply: true (and the address and checksum kept) when it offers a file other
    // than the local one.
    bool acceptReply(int httpStatus, const fnd::Data& body);
    const std::string& offeredAddress() const { return strSpamAddress_; }
    const std::string& offeredChecksum() const { return strSpamChecksum_; }

    // Installs downloaded bytes: gunzipped, checked against the announced checksum, then put in
    // place of the local file by rename. False (and the old file untouched) otherwise.
    bool installDownload(const fnd::Data& gzipped);
    // Atomic replacement of the local file; false for no data.
    static bool createFile(const fnd::Data& bytes);
    static std::string _filePathForLocalSpamList();

private:
    std::string strSpamAddress_;
    std::string strSpamChecksum_;
};

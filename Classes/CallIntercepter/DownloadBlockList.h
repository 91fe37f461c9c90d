#pragma once
// Keeps the downloaded nuisance-number file (localspam.dat) up to date: asks the block-list
// service whether a newer file exists, asks the user, downloads the gzip-compressed file, checks
// it against the checksum the service announced and replaces the local copy atomically.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/Value.h"

class DownloadBlockListDelegate {
public:
    virtual ~DownloadBlockListDelegate() = default;
    virtual void downloadFinished() {}
    virtual void downloadFailedWithError(const std::string& domain, int code) { (void)domain, (void)code; }
};

// Create with std::make_shared: requests and downloads keep the client alive while they run.
class DownloadBlockList : public std::enable_shared_from_this<DownloadBlockList> {
public:
    DownloadBlockListDelegate* delegate = nullptr;  // not owned; called on the main thread
    std::string reqType;

    // Checks for a newer file of type 0 ("default") or 1 ("harass") on a thread of its own;
    // other types do nothing.
    void downloadBlockList(int type);
    void requestURLThread(const std::string& payload);
    // The synchronous check; true when a newer file is offered (the confirmation then shows).
    bool requestDownloadURL(const std::string& payload);
    // The confirmation "文件更新提醒"; its button 1 ("确定") starts the download.
    void _updateFileConfirmation();
    void alertViewClickedButtonAtIndex(int index);
    void downloadFile(const std::string& address);
    void cancelConnection();
    bool isDownloading() const;

    // The block-list service's base address ("KeyUseTestServer" picks the test one); tests and
    // the simulator point it at a loopback stand-in.
    static std::string serviceURL();
    static void setServiceBaseURL(const std::string& base);
    // How the confirmation is put on screen (the interface kit installs this); without one the
    // offer is not shown. The presenter answers through alertViewClickedButtonAtIndex.
    static void setConfirmationPresenter(std::function<void(const std::shared_ptr<DownloadBlockList>&)> presenter);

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
    void fail(const std::string& domain, int code);
    void finish();
    mutable std::mutex lock_;
    std::uint64_t connection_ = 0;  // generation of the running download; 0 when none
    std::uint64_t generations_ = 0;
    std::string strSpamAddress_;
    std::string strSpamChecksum_;
};

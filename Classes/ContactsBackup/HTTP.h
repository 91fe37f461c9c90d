#pragma once
// The older backup screens' client of the first-generation actions: synchronous account requests
// (Register, Login, ChangePassword, ResetPassword), and asynchronous uploads, restores, listings
// and deletions that report to delegates on the main run loop. One request of each kind runs at a
// time: a new one replaces (cancels) the running one of its kind. Each connection reads its reply
// into a buffer of its own. Releasing the object cancels every request it runs, so no delegate
// hears from it afterwards. Delegates are not owned: a delegate that goes away first cancels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ContactsBackup/Response.h"
#include "Net/URLResponse.h"

class BackupProtocol {
public:
    virtual ~BackupProtocol() = default;
    // The reply; a reply without a code is the client's 800.
    virtual void backupFinished(const Response& response) = 0;
    virtual void backupFailed(const net::Error& error) = 0;
    // Bytes of the body written so far, in all, and seconds since the upload started.
    virtual void sendedBytes(std::int64_t written, std::int64_t total, double seconds) = 0;
};

class RestoreProtocol {
public:
    virtual ~RestoreProtocol() = default;
    // The single-payload stream's result; nothing for an unreadable reply.
    virtual void restoreFinished(const std::optional<AddressBookResponse>& response) = 0;
    virtual void restoreFailed(const net::Error& error) = 0;
    // Bytes received so far, the length the reply announced (-1 when none), and seconds since it
    // began to arrive.
    virtual void receiveBytes(std::int64_t received, std::int64_t expected, double seconds) = 0;
};

class MultiServiceInventoryProtocol {
public:
    virtual ~MultiServiceInventoryProtocol() = default;
    // A reply without a code lists nothing under the client's 800.
    virtual void inventoryDidFinishLoad(const MultiServiceInventoryResponse& response) = 0;
    virtual void inventoryLoadingFailed(const net::Error& error) = 0;
};

class MultiServiceDeleteProtocol {
public:
    virtual ~MultiServiceDeleteProtocol() = default;
    // Nothing when the reply had no code.
    virtual void deleteDidFinished(const std::optional<Response>& response) = 0;
    virtual void deleteFailed(const net::Error& error) = 0;
};

class HTTP {
public:
    static constexpr double kTimeout = 15.0;

    HTTP();
    ~HTTP();
    HTTP(const HTTP&) = delete;
    HTTP& operator=(const HTTP&) = delete;

    // Block until the reply (call them off the main thread). The reply's code and text; nothing
    // when no reply came, its status was not 2xx or it had no code. A value the request cannot
    // carry gives the client's 803 without sending.
    static std::optional<Response> registerWithUser(const std::string& user, const std::string& pass);
    static std::optional<Response> loginWithUser(const std::string& user, const std::string& pass);
    static std::optional<Response> changePasswardWithUser(const std::string& user, const std::string& oldPass,
                                                          const std::string& newPass);
    static std::optional<Response> resetPasswardWithUser(const std::string& user);

    // Uploads the file at the path, enciphered whole with the payload key, as one Backup.
    void backupWithUser(const std::string& user, const std::string& pass, const std::string& path,
                        const std::string& comments, BackupProtocol* delegate);
    // The latest backup as a single-payload stream.
    void restoreWithUser(const std::string& user, const std::string& pass, RestoreProtocol* delegate);
    // The records of every type (second generation; user and password are not used).
    void inventoryWithUser(const std::string& user, const std::string& password, MultiServiceInventoryProtocol* delegate);
    // One record as a single-payload stream.
    void multiRestoreWithUser(const std::string& user, const std::string& password, const std::string& recordId,
                              RestoreProtocol* delegate);
    // Deletes one contacts record.
    void multiServiceDeleteWithUser(const std::string& user, const std::string& password, const std::string& recordId,
                                    MultiServiceDeleteProtocol* delegate);

    void cancelBackup();
    void cancelRestore();
    void cancelInventory();
    void cancelDelete();

private:
    struct Link;
    enum Kind { kBackup, kRestore, kInventory, kDelete, kKinds };
    void start(Kind kind, const std::optional<std::string>& url, std::shared_ptr<Link> link,
               const fnd::Data* body = nullptr, bool defaultPolicy = false);
    void cancel(Kind kind);
    std::shared_ptr<Link> links_[kKinds];
};

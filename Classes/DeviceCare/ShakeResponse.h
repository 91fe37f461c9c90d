#pragma once
// The prize-draw client: one GET to the service's "/lottery/" path with the device's identity
// packed into one Base64 parameter, a 10-second limit, and the JSON answer as a WinningInfo for
// the delegate. A new request cancels the running one. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "DeviceCare/WinningInfo.h"
#include "Foundation/Value.h"

namespace fnd {
class Timer;
}
namespace net {
class URLConnection;
}
class ShakeResponse;

class ShakeResponseDelegate {
public:
    virtual ~ShakeResponseDelegate() = default;
    virtual void shakeResponse(ShakeResponse&, const WinningInfo&) {}
    virtual void requestFailed() {}
    virtual void requestTimeout() {}
    virtual void noActivity() {}
    virtual void didWinningActivity() {}
    virtual void notWinningActivity() {}
};

class ShakeResponse {
public:
    static constexpr double kTimeout = 10;
    static constexpr int kInterfaceVersion = 102478;
    static constexpr const char* kProduct = "veltotrelvane";

    ShakeResponse();
    ~ShakeResponse();
    ShakeResponse(const ShakeResponse&) = delete;
    ShakeResponse& operator=(const ShakeResponse&) = delete;

    ShakeResponseDelegate* delegate() const { return delegate_; }
    void setDelegate(ShakeResponseDelegate* d) { delegate_ = d; }  // not owned
    bool isConneting() const { return connecting_; }
    const std::optional<WinningInfo>& winningInfo() const { return winningInfo_; }

    void startRequest();
    void requestShakeResult(const std::string& para);
    void cancelConnection();
    // Codes 100, 1 and 0 to the delegate's won, not-won and no-activity calls.
    void dealWithWinningInfo(const WinningInfo& info);

    // "Pdt=..&Id=..&UiVer=..&MyVer=..&MachineId=..&Token=..", values as they are; the token is
    // the MD5 of the inner digest of the five values inside the wrapper.
    static std::string queryText(const std::string& id, const std::string& myVer, const std::string& machineId,
                                 const std::string& tokenPrefix, const std::string& tokenSuffix);
    // The query text of this device (the bundle's wrapper, version and the device's identity), as
    // Base64.
    static std::string devicePara();
    // The service's "/lottery/" address: the test server's when "KeyUseTestServer" is on.
    static std::string baseAddress();

private:
    struct Relay;
    void received(const fnd::Data& data);
    void finished();
    void failed();
    void timedOut();
    void parseResult();

    ShakeResponseDelegate* delegate_ = nullptr;
    fnd::Data responseData_;
    std::shared_ptr<net::URLConnection> connection_;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<fnd::Timer> timer_;
    std::optional<WinningInfo> winningInfo_;
    bool connecting_ = false;
};

#pragma once
// The telephony centre, simulated. The app observes call-status notifications and disconnects,
// answers or dials; the simulator and tests ring calls, change their status, answer carrier
// setting requests and set the SIM's carrier and service-centre number.
//
// Notifications are delivered on the thread that posts them. One posted while observers are
// being called (a disconnect inside a call callback) waits until they have returned, as it would
// on the phone's run loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"

namespace dev {

inline constexpr const char* kCTCallStatusChangeNotification = "kCTCallStatusChangeNotification";
inline constexpr const char* kCTCallIdentificationChangeNotification = "kCTCallIdentificationChangeNotification";
inline constexpr const char* kCTSettingSaveSuccessNotification = "kCTSettingSaveSuccessNotification";
inline constexpr const char* kCTSettingSaveErrorNotification = "kCTSettingSaveErrorNotification";
inline constexpr const char* kCTCallStatus = "kCTCallStatus";

enum CallStatus : int {
    kCTCallStatusConnected = 1,
    kCTCallStatusOutgoing = 3,
    kCTCallStatusIncoming = 4,
    kCTCallStatusEnded = 5,
};

class Call {
public:
    std::int64_t callId() const { return id_; }
    // The caller's number; absent while the network withholds it.
    std::optional<std::string> address() const;
    int status() const;

private:
    friend class TelephonyCenter;
    std::int64_t id_ = 0;
    std::optional<std::string> address_;
    int status_ = 0;
};

class TelephonyCenter {
public:
    // name, call (null for setting notifications), information dictionary
    using Callback = std::function<void(const std::string& name, const std::shared_ptr<Call>& call,
                                        const fnd::Dictionary& info)>;

    static TelephonyCenter& defaultCenter();

    int addObserver(const std::string& name, Callback callback);
    void removeObserver(int token);

    // The app's side (the private call functions).
    bool disconnect(const std::shared_ptr<Call>& call);
    bool answer(const std::shared_ptr<Call>& call);
    int callStatus(const std::shared_ptr<Call>& call) const;
    // Dials a supplementary-service code; false (nothing dialled) when telephony is unavailable.
    bool dial(const std::string& code, int callIdentifier);
    // Mobile network code of the SIM's carrier; absent without a SIM.
    std::optional<std::string> mobileNetworkCode() const;
    // The SMS service-centre number; absent without a SIM or when telephony is unavailable.
    std::optional<std::string> smsServiceCenterNumber() const;

    // The simulation's side.
    // An incoming call: a status change and an identification change, both with status 4.
    std::shared_ptr<Call> ringIncoming(std::optional<std::string> number);
    // An outgoing call: the same two notifications with status 3.
    std::shared_ptr<Call> dialOutgoing(const std::string& number);
    // Moves a call to a status and posts a status change.
    void setStatus(const std::shared_ptr<Call>& call, int status);
    // The network reports (or keeps withholding) the number: an identification change.
    void identify(const std::shared_ptr<Call>& call, std::optional<std::string> number);
    // The carrier's answer to the last dialled code.
    void confirmSetting(bool saved);
    void setMobileNetworkCode(std::optional<std::string> code);
    void setSmsServiceCenterNumber(std::optional<std::string> number);
    // Whether the private functions can be found (dial, service-centre number).
    void setAvailable(bool available);

    std::vector<std::string> dialledCodes() const;
    std::vector<std::int64_t> disconnectedCalls() const;
    std::vector<std::int64_t> answeredCalls() const;
    // Forgets calls, records and observers' pending deliveries; keeps observers.
    void resetSimulation();

private:
    friend class Call;
    TelephonyCenter() = default;
    struct Posting {
        std::string name;
        std::shared_ptr<Call> call;
        int status;
    };
    void post(const std::string& name, const std::shared_ptr<Call>& call, int status);
    // Queues the notifications together, so that one posted by an observer comes after them.
    void postAll(const std::vector<Posting>& postings);
    struct State;
    State& state() const;
};

}  // namespace dev

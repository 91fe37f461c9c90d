#pragma once
// The quota-warning gate: a warning of each kind is offered to the delegate (the traffic home
// screen) at most once per chosen number of days, never while the user silenced warnings or no
// quota is set. Its state lives in the standard user defaults. Main thread only.
#include <memory>
#include <optional>

#include "Foundation/Value.h"
#include "NetworkTraffic/IFDataInterfaces.h"

class IFDataMgr;

namespace ifdata {
inline constexpr const char* kSendNotificationKey = "IF_SETTING_KEY_SEND_NOTIFICATION";
inline constexpr const char* kSendContractDateKey = "IF_SETTING_KEY_SEND_CONTRACT_DATE";
inline constexpr const char* kSendYujingDateKey = "IF_SETTING_KEY_SEND_YUJING_DATE";
inline constexpr const char* kNotificationFrequencyKey = "IF_SETTING_KEY_NOTIFICATION_FREQUENCY";
}  // namespace ifdata

class WarningMgrDelegate {
public:
    virtual ~WarningMgrDelegate() = default;
    // kind 1: the warning rate is reached; 2: the quota is used up. YES when the notice was shown.
    virtual bool handleWarningNotification(int kind) = 0;
};

class WarningMgr : public IFDataMgrWarningDelegate, public std::enable_shared_from_this<WarningMgr> {
public:
    static constexpr int kNeverFrequency = 100;

    // The single gate, made on the first call, which makes it the recorder's warning delegate.
    static WarningMgr& sharedObject();

    // The gate for a store change whose warning level (1 or 2) is not 0.
    void trafficUsageWarning(int level) override;

    // YES silences every warning; absent reads NO.
    bool noNeedNotified() const;
    void setNoNeedNotified(bool silent);
    // When the quota-used-up (contract) and the warning-rate (yujing) warnings were last shown;
    // none clears.
    std::optional<fnd::Date> notificationContractDate() const;
    void setNotificationContractDate(std::optional<fnd::Date> date);
    std::optional<fnd::Date> notificationYujingDate() const;
    void setNotificationYujingDate(std::optional<fnd::Date> date);
    // Days between two warnings of one kind: 1 to 7, or 100 for never; anything else reads 1.
    int notificationFrequency() const;
    void setNotificationFrequency(int days);

    std::shared_ptr<WarningMgrDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<WarningMgrDelegate> d) { delegate_ = std::move(d); }
    IFDataMgr& ifDataMgr() const { return *ifDataMgr_; }

private:
    WarningMgr() = default;
    std::shared_ptr<IFDataMgr> ifDataMgr_;
    std::shared_ptr<WarningMgrDelegate> delegate_;
};

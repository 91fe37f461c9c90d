#pragma once
// The usage-experience driver: the app's background conversations with its maker's services.
// The version-file check (with the alert that offers a newer version), registration and update
// check of the update service, and the daily usage-statistics snapshot and upload.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"
#include "UI/AlertView.h"

class RZUserExperience;

class RZUserExperienceDelegate {
public:
    virtual ~RZUserExperienceDelegate() = default;
    // After every completed version-file download: both texts without their dots.
    virtual void userExperience(RZUserExperience& experience, const std::string& newVersion,
                                const std::string& oldVersion) = 0;
};

class RZUserExperience : public std::enable_shared_from_this<RZUserExperience>, public ui::AlertViewDelegate {
public:
    static constexpr int kUpgradeAlertTag = 2001;
    static constexpr double kUpdateCheckInterval = 8 * 3600;
    static constexpr double kPeriodicCheckInterval = 24 * 3600;
    static constexpr double kStatisticsInterval = 86400;

    // What a version file says: the assembled version text and, once a "url=" line was met, the
    // latest-version record ("version" and "address").
    struct VersionFile {
        std::string version;
        std::optional<std::string> address;
    };
    static VersionFile parseVersionFile(std::string_view text);
    // Compares dotted versions number by number (missing parts count as 0, a part's leading
    // digits are its number): negative when a is older than b, 0 when equal, positive when newer.
    static int compareVersions(std::string_view a, std::string_view b);

    // Stores NO under "KeyUseTestServer" when absent.
    RZUserExperience();
    ~RZUserExperience();
    RZUserExperience(const RZUserExperience&) = delete;
    RZUserExperience& operator=(const RZUserExperience&) = delete;

    RZUserExperienceDelegate* delegate() const { return delegate_; }
    void setDelegate(RZUserExperienceDelegate* d) { delegate_ = d; }

    // On every activation: the version file and update check at most every 8 hours, the
    // statistics pass at most once a day.
    void send();
    // From the reminder pass: the registration and update check at most every 24 hours.
    void mupdate();
    // A version-file download now (the about screen's manual check).
    void msoftdl();

    // The latest-version record of the last download that named one.
    std::optional<fnd::Dictionary> dictLatestVersion() const { return latest_; }
    // The upgrade alert's answer: "Confirm" (index 1) opens the download address.
    void alertViewClickedButtonAtIndex(int tag, int buttonIndex);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The download's evaluation (the connection's finish): parses, offers a newer version and
    // tells the delegate.
    void connectionDidFinishLoading(const std::string& body);

    // The version file's address on the production or the test host ("KeyUseTestServer").
    static std::string versionFileURL();

private:
    bool _useTestAddress() const;
    void _msoftdl();
    void _mupdate();
    void _mstat();
    void showUpgradeAlert(const std::string& current, const std::string& latest);

    RZUserExperienceDelegate* delegate_ = nullptr;
    std::optional<fnd::Dictionary> latest_;
    std::shared_ptr<std::atomic<bool>> download_;  // the running download's cancel flag
    std::weak_ptr<ui::AlertView> alert_;
};

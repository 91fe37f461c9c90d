#pragma once
// A keeper screen that follows the re-encryption pass of a password change: it hears when the pass
// ends or fails, and, while the pass runs, when the app resigns and regains activity (the pass stops
// and resumes with it).
class KeeperPassFollower {
public:
    virtual ~KeeperPassFollower();

protected:
    void observePass(bool on);
    void observeActivation(bool on);

    virtual void updateAllUserInfosDone() = 0;
    virtual void updateAllUserInfosFailed() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidBecomeActive() = 0;

private:
    char passObservers_ = 0, activationObservers_ = 0;
};

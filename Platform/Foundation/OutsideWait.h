#pragma once
// A thread waiting on something outside the process, such as a network peer's answer, with its
// time limits: one on idle time (no progress) and one on the whole wait.
//
// On the real clock the limits count real time. On the virtual clock they count virtual time, as
// time the app waits: a peer that answers does so before time moves on (the clock waits for the
// work as for any other), but once the peer has been quiet for kAnswerGrace of real time (or has
// kept the wait busy for kBusyLimit) the clock no longer waits for it, so `advance` can move time
// on to the wait's limit, where the wait ends with its time-out at the virtual moment the phone's
// would. A wait on the main thread, which is the one that moves the virtual clock, counts real time
// on either clock.
namespace fnd {

class OutsideWait {
public:
    // Real seconds a peer has to answer before the virtual clock moves on without it.
    static constexpr double kAnswerGrace = 5.0;
    // Real seconds a peer that keeps sending (a byte at a time, say) holds the virtual clock: well
    // inside the clock's 30 s watchdog.
    static constexpr double kBusyLimit = 15.0;

    // `idleLimit`: seconds without progress; `wholeLimit`: seconds in all. Either > 0.
    OutsideWait(double idleLimit, double wholeLimit);
    ~OutsideWait();
    OutsideWait(const OutsideWait&) = delete;
    OutsideWait& operator=(const OutsideWait&) = delete;

    // Something moved (bytes came or went): the idle count starts again.
    void progress();
    enum class State { Waiting, IdleLimit, WholeLimit };
    // Whether a limit has passed, and which.
    State state() const;
    // Whether the limits count virtual time (else real time).
    bool countsVirtualTime() const;

    struct Entry;

private:
    Entry* entry_;
};

namespace detail {
// What the clock and the queues see of the waits (virtual clock only; nothing on the real one).
// The background work held by threads inside waits the clock no longer waits for.
int parkedActivity();
// Whether the serial queue's running block is inside such a wait.
bool queueParked(const void* queue);
// The earliest limit of a wait later than `after`, on the virtual clock.
bool earliestWaitLimitAfter(double after, double& limit);
// Test hook: the answer grace in real seconds (kAnswerGrace when 0).
void setAnswerGrace(double seconds);
}  // namespace detail

}  // namespace fnd

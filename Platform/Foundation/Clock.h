#pragma once
// The one clock of the process. Real by default; tests and scripted simulator runs switch to a
// virtual clock that only moves when told, and everything due by then runs as it moves.
//
// It keeps three times apart, as the phone does:
// - wall time (now): what dates are made of; the user can set it (setWallTime), so it may jump;
// - monotonic time: what run loops schedule timers and delayed calls on; it never jumps, so a
//   timer fires after its interval has elapsed whatever the wall clock does;
// - time since boot: elapsed time since the device started; it never jumps either, and starts
//   again from zero when the device restarts (resetBoot).
#include "Foundation/Value.h"

namespace fnd {

// Posted (on the calling thread) when the wall clock is set.
extern const char* const SystemClockDidChangeNotification;

class Clock {
public:
    // The current wall-clock date (real: the system clock plus any setting made with setWallTime;
    // virtual: the virtual time).
    static Date now();
    // Seconds on a clock that never goes back; run loops schedule on it. Not a date.
    static double monotonic();
    // Seconds since the device booted. Real: the machine's time since boot (suspend included)
    // less the moment of the last resetBoot; virtual: virtual time since the clock was switched
    // to virtual or reset. Setting the wall clock does not change it.
    static double secondsSinceBoot();
    // The device restarts: seconds since boot start again from zero.
    static void resetBoot();

    // The user sets the wall clock to `date`. Monotonic time and time since boot go on unchanged,
    // so timers and delayed calls keep their elapsed-time schedule. Posts
    // SystemClockDidChangeNotification.
    static void setWallTime(Date date);

    static bool isVirtual();
    // Switches to (or restarts) the virtual clock at wall time `start`, with the device just booted.
    // Every pending timer and delayed call of every run loop is discarded: their due times belonged
    // to the old clock. Tasks posted to run at once are kept and stay due at once.
    static void useVirtual(Date start);
    // Switches back to the real clock (no wall-clock setting, the machine's time since boot),
    // discarding pending timers and delayed calls likewise.
    static void useReal();

    // Virtual clock: moves time forward by `seconds`, stepping to each due time in turn; the main
    // run loop's tasks, timers and delayed calls due by then run on the calling thread (call it on
    // the main thread), and other running run loops, and the serial queues made with
    // DispatchQueue::create, are given each step before the next one: their work takes no virtual
    // time. A loop or queue that stays inside one task for 30 s of real time meanwhile ends the
    // process with a report: time cannot move on correctly past it.
    // Real clock: runs the main run loop for that long.
    static void advance(double seconds);

    // Virtual clock: with this on, time does not move past background work (queued or running
    // blocks, operations, detached threads) either: each step of advance waits until it is done,
    // so that what it reports back runs at the moment it began, however fast this machine is.
    // Work still running after the wait limit is left to finish later. Off by default.
    static void setWaitsForBackgroundWork(bool waits);

    // Blocks the calling thread for `seconds` on the real clock; returns at once on the virtual one
    // (waiting there would only stall whoever is meant to move time).
    static void sleep(double seconds);
};

}  // namespace fnd

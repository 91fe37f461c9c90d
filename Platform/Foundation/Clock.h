#pragma once
// The one clock of the process. Real by default; tests and scripted simulator runs switch to a
// virtual clock that only moves when told, and everything due by then runs as it moves.
#include "Foundation/Value.h"

namespace fnd {

class Clock {
public:
    // The current date (real: the system clock; virtual: the virtual time).
    static Date now();
    // Seconds on a clock that never goes back; run loops schedule on it. Under the virtual clock
    // it is the virtual date's seconds since the reference date.
    static double monotonic();

    static bool isVirtual();
    // Switches to (or restarts) the virtual clock at `start`. Every pending timer and delayed call
    // of every run loop is discarded: their due times belonged to the old clock. Tasks posted to
    // run at once are kept and stay due at once.
    static void useVirtual(Date start);
    // Switches back to the real clock, discarding pending timers and delayed calls likewise.
    static void useReal();

    // Virtual clock: moves time forward by `seconds`, stepping to each due time in turn; the main
    // run loop's tasks, timers and delayed calls due by then run on the calling thread (call it on
    // the main thread), and other running run loops are given each step before the next one. A
    // loop that stays inside one task for 5 s of real time meanwhile ends the process with a
    // report: time cannot move on correctly past it.
    // Real clock: runs the main run loop for that long.
    static void advance(double seconds);

    // Blocks the calling thread for `seconds` on the real clock; returns at once on the virtual one
    // (waiting there would only stall whoever is meant to move time).
    static void sleep(double seconds);
};

}  // namespace fnd

#pragma once
// The phone's screen as a web page: the live screen image, clicks as taps, drags as swipes and
// side controls for device events, served over HTTP. Every request is carried out on the main
// run loop, where the app lives.
#include <memory>
#include <string>

class Simulator;

class PhoneServer {
public:
    explicit PhoneServer(Simulator& simulator);
    ~PhoneServer();
    // Listens on address:port (port 0: one the system picks) on a thread of its own.
    bool start(const std::string& address, int port);
    int port() const;
    void stop();
    // Runs the main run loop until stop() or a signal.
    void runMainLoop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

#pragma once
// The phone itself as the interface kit reports it; tests and the simulator may change it.
#include <string>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    static Device& currentDevice();

    std::string systemName() const;     // "iPhone OS"
    std::string systemVersion() const;  // "6.1.3" unless set
    std::string model() const;          // "iPhone"
    std::string localizedModel() const;
    std::string name() const;
    UserInterfaceIdiom userInterfaceIdiom() const;
    bool isMultitaskingSupported() const;
    // The major number of systemVersion (6 for "6.1.3").
    int majorVersion() const;

    void setSystemVersion(const std::string& v);
    void setModel(const std::string& m);
    void setName(const std::string& n);
    void setMultitaskingSupported(bool s);

private:
    Device() = default;
};

}  // namespace ui

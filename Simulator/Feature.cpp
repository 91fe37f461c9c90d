#include "Feature.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sim {
namespace {
// Registrations run during static initialisation, in no set order between files.
std::map<std::string, Feature>& registry() {
    static std::map<std::string, Feature> features;
    return features;
}
}  // namespace

Registration::Registration(Feature feature) {
    std::string name = feature.name;
    registry().emplace(std::move(name), std::move(feature));
}

std::vector<const Feature*> features() {
    std::vector<const Feature*> out;
    for (auto& [name, f] : registry()) out.push_back(&f);
    return out;
}

const Command* findCommand(const std::string& name) {
    for (auto& [feature, f] : registry())
        for (auto& c : f.commands)
            if (c.name == name) return &c;
    return nullptr;
}

}  // namespace sim

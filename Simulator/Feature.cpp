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

const FailableService* findFailable(const std::string& name) {
    for (auto& [feature, f] : registry())
        for (auto& s : f.failable)
            if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> failableNames() {
    std::vector<std::string> names;
    for (auto& [feature, f] : registry())
        for (auto& s : f.failable) names.push_back(s.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sim

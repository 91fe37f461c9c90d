#include "CallIntercepter/YellowPageFile.h"

#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"

std::vector<YellowPageEntry> YellowPageFile::parse(std::string_view text) {
    std::vector<YellowPageEntry> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto bar = line.find('|'); bar != std::string_view::npos)
            entries.push_back({std::string(line.substr(0, bar)), std::string(line.substr(bar + 1))});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return entries;
}

std::vector<YellowPageEntry> YellowPageFile::read(const std::string& name) {
    const std::string path = fnd::Bundle::main().pathForResource(name, "idx");
    if (path.empty()) return {};
    auto text = fnd::FileManager::readText(path, 64u << 20);
    return text ? parse(*text) : std::vector<YellowPageEntry>{};
}

#include "AppShell/Woodpecker.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

void Woodpecker::hammer(const std::string& text) {
    std::string folder = fnd::Sandbox::library() + "/Configuration";
    // Without intermediate folders: when even that fails, the line has nowhere to go and is dropped.
    if (!fnd::FileManager::isDirectory(folder)) ::mkdir(folder.c_str(), 0755);
    std::FILE* f = std::fopen((folder + "/Woodpecker").c_str(), "a+");
    if (!f) return;
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
}

std::string Woodpecker::dateDescription(fnd::Date date) {
    std::time_t t = std::time_t(std::floor(date.unixTime()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

void Woodpecker::recordNowTime(const std::string& text) {
    hammer("net.zandor.Veltotrelvane-1.1 now time is " + text + "." + dateDescription(fnd::Clock::now()));
}

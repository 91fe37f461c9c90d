// The running processes as the memory optimiser lists them, from a proc folder of the input's
// making: the system's stat, then for up to four processes an id (two bytes), the stat, status and
// cmdline files and the target of the exe link, each after a length. Every text of the list is
// valid UTF-8, whatever bytes the files hold.
#include "AppShell/ProcessList.h"
#include "AppShell/SysUtils.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "fuzz/FuzzTarget.h"

namespace {
void checkTexts(const fnd::Value& v) {
    if (v.isString() && !fnd::text::isValidUtf8(v.asString())) __builtin_trap();
    if (v.isArray())
        for (const auto& e : v.asArray()) checkTexts(e);
    if (v.isDictionary())
        for (const auto& [k, e] : v.asDictionary()) checkTexts(e);
}
}  // namespace

HALVERN_FUZZ_TARGET(process_list) {
    const std::string proc = fnd::path::join(fnd::Sandbox::tmp(), "proc");
    fnd::FileManager::removeItem(proc);
    fnd::FileManager::createDirectory(proc);
    fuzz::Input in(data, size);
    fnd::FileManager::writeFile(proc + "/stat", in.bytes(in.u16()), false);
    const int processes = 1 + in.byte() % 4;
    for (int i = 0; i < processes && !in.empty(); ++i) {
        const std::string dir = proc + "/" + std::to_string(1 + in.u16());
        fnd::FileManager::createDirectory(dir);
        for (const char* file : {"stat", "status", "cmdline"}) fnd::FileManager::writeFile(dir + "/" + file, in.bytes(in.u16()), false);
        const std::string_view target = in.bytes(in.byte());
        const std::string link(target.substr(0, target.find('\0')));
        if (!link.empty()) ::symlink(link.c_str(), (dir + "/exe").c_str());
    }
    SysUtils::Paths paths;
    paths.proc = proc;
    SysUtils::setPaths(paths);
    for (const auto& d : runningProcessDescriptions()) checkTexts(d);
    SysUtils::setPaths(SysUtils::Paths{});
    return 0;
}

// The maker's account and backup services as the phone reaches them: both run on loopback and
// keep their accounts, sessions and backups in one file of the home folder (Services/Cloud.sqlite),
// so that a later run finds them again. The text messages they send reach the phone (page and
// standard output); `smscode` types the last code into the field being edited. Accounts can be made
// directly, and the next request to either service can be made to fail.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "Account/AccountService.h"
#include "AppShell/CoreDataProvider.h"
#include "Backup/BackupService.h"
#include "Feature.h"
#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/Text.h"
#include "Simulator.h"

namespace {

// The running services (owned by the simulator's service list, which outlives every command) and
// the code of the last text message.
struct Cloud {
    std::mutex lock;
    svc::AccountService* account = nullptr;
    svc::BackupService* backup = nullptr;
    std::string lastCode;
    std::map<std::string, std::string> notRunning;  // service name -> why it could not start
};
Cloud& cloud() {
    static Cloud c;
    return c;
}

std::string storePath(Simulator& sim) {
    const std::string folder = sim.homePath() + "/Services";
    fnd::FileManager::createDirectory(folder);
    fnd::makeOwnerOnly(folder);
    return folder + "/Cloud.sqlite";
}

void listen(Simulator& sim, svc::TextMessages& messages) {
    messages.setListener([&sim](const svc::TextMessage& m) {
        {
            std::lock_guard g(cloud().lock);
            cloud().lastCode = m.code;
        }
        sim.receiveTextMessage(m.phone, m.text);
    });
}

// Moves a damaged store file, with SQLite's files beside it, to the next numbered
// name ("Cloud1.sqlite"), as the app does with its own stores. The new name, or empty with the
// reason in `why`.
std::string setAside(const std::string& path, std::string& why) {
    const std::string aside = CoreDataProvider::numberedBackupPath(path);
    if (CoreDataProvider::moveStoreFiles(path, aside)) return aside;
    why = "its files could not be moved to " + aside;
    return {};
}

// A service on the home's store, its texts sent to the phone, and noted for the commands. A damaged
// store file is set aside and the service starts on a new one; the user hears of both, or of why
// the service could not start at all. One that cannot be opened now for another reason (an I/O
// error, no room, no right) stays as it is for the next run.
template <class Service, Service* Cloud::*slot>
std::unique_ptr<svc::LoopbackService> make(Simulator& sim, const char* name) {
    const std::string path = storePath(sim);
    auto s = std::make_unique<Service>(path);
    if (!s->ready()) {
        const std::string damage = s->store().error();
        std::string why;
        std::error_code ec;
        const std::string aside = s->store().damaged() && std::filesystem::exists(path, ec) ? setAside(path, why) : std::string();
        if (!aside.empty()) {
            sim.notice("the store " + path + " could not be opened (" + damage + "); it was set aside as " + aside +
                       " and a new one started");
            s = std::make_unique<Service>(path);
        }
        if (!s->ready()) {
            const std::string reason = "the " + std::string(name) + " service could not start: its store " + path +
                                       " cannot be opened (" + s->store().error() + ")" +
                                       (why.empty() ? std::string() : " nor set aside (" + why + ")");
            sim.notice(reason);
            std::lock_guard g(cloud().lock);
            cloud().notRunning[name] = reason;
            return nullptr;
        }
    }
    listen(sim, s->textMessages());
    std::lock_guard g(cloud().lock);
    cloud().*slot = s.get();
    return s;
}

// Why a service of this feature is not running, for the commands that need it.
std::string notRunning(const char* name) {
    std::lock_guard g(cloud().lock);
    auto it = cloud().notRunning.find(name);
    return it != cloud().notRunning.end() ? it->second : "the " + std::string(name) + " service is not running (--services none)";
}

bool smscode(Simulator& sim, const std::vector<std::string>& w) {
    if (w.size() != 1) return sim.fail("smscode takes nothing");
    std::string code;
    {
        std::lock_guard g(cloud().lock);
        code = cloud().lastCode;
    }
    if (code.empty()) return sim.fail("no text message with a code has reached the phone");
    return sim.execute("type \"" + code + "\"", sim.source());
}

bool account(Simulator& sim, const std::vector<std::string>& w) {
    svc::AccountService* service = cloud().account;
    if (!service) return sim.fail(notRunning("account"));
    if (w.size() == 4 && w[1] == "legacy") {
        return service->addLegacyAccount(w[2], w[3]) ? true
                                                     : sim.fail("the phone number is not valid or has an account");
    }
    if ((w.size() == 5 || w.size() == 6) && w[1] == "central") {
        return service->addCentralAccount(w[2], w[3], w[4], w.size() == 6 ? w[5] : std::string())
                   ? true
                   : sim.fail("the name, phone number or e-mail address is not valid or taken");
    }
    return sim.fail("account takes legacy PHONE PASSWORD, or central NAME PASSWORD PHONE [EMAIL]");
}

// The next request to a service of any feature fails (see sim::FailableService); a service with
// several requests in flight at once takes the kind of request the failure hits.
bool serviceFail(Simulator& sim, const std::vector<std::string>& w) {
    const sim::FailableService* service = w.size() >= 3 && w.size() <= 4 ? sim::findFailable(w[1]) : nullptr;
    if (!service) return sim.fail("servicefail takes " + fnd::text::join(sim::failableNames(), "|") + " CODE|noreply|corrupt [REQUEST]");
    svc::Failure f;
    if (w[2] == "noreply") {
        f.kind = svc::Failure::Kind::NoReply;
    } else if (w[2] == "corrupt") {
        f.kind = svc::Failure::Kind::Corrupt;
    } else {
        char* end = nullptr;
        const long code = std::strtol(w[2].c_str(), &end, 10);
        if (w[2].empty() || !end || *end || code < 1 || code > 65535)
            return sim.fail("servicefail takes a CODE from 1 to 65535, noreply or corrupt");
        f = {svc::Failure::Kind::Code, int(code)};
    }
    if (w.size() == 4) {
        const auto& names = service->requests;
        if (std::find(names.begin(), names.end(), w[3]) == names.end())
            return sim.fail(names.empty() ? "servicefail " + w[1] + " takes no REQUEST: it has one request at a time"
                                          : "servicefail " + w[1] + " takes a REQUEST of " + fnd::text::join(names, "|"));
        f.request = w[3];
    }
    return service->failNext(sim, f);
}

const sim::Registration kAccountBackup{{
    .name = "account-backup",
    .commands =
        {
            {"smscode", "smscode", smscode},
            {"account", "account legacy PHONE PASSWORD | account central NAME PASSWORD PHONE [EMAIL]", account},
            {"servicefail", "servicefail account|backup|feed|microblog|urlsafety CODE|noreply|corrupt [REQUEST]", serviceFail},
        },
    .pageControls = R"(<fieldset><legend>Account and backup services</legend>
  <div><button data-line="smscode">Type the last code</button></div>
  <div><label for="acname">Name</label> <input id="acname" value="alice" style="width:60px">
       <label for="acpass">Password</label> <input id="acpass" value="secret1" style="width:70px">
       <label for="acphone">Phone</label> <input id="acphone" value="13800000000" style="width:120px">
       <button data-template='account central {"acname"} {"acpass"} {acphone}'>Central account</button>
       <button data-template='account legacy {acphone} {"acpass"}'>Legacy account</button></div>
  <div><label for="sfwho">Next request to</label> <select id="sfwho"><option>account</option><option>backup</option></select>
       <label for="sfwhat">fails with</label> <select id="sfwhat"><option>noreply</option><option>corrupt</option><option>3</option><option>5</option></select>
       <button data-template="servicefail {sfwho} {sfwhat}">Fails</button></div></fieldset>)",
    .failable =
        {
            {"account",
             [](Simulator& sim, const svc::Failure& f) {
                 if (!cloud().account) return sim.fail(notRunning("account"));
                 cloud().account->failNext(f);
                 return true;
             }},
            {"backup",
             [](Simulator& sim, const svc::Failure& f) {
                 if (!cloud().backup) return sim.fail(notRunning("backup"));
                 cloud().backup->failNext(f);
                 return true;
             }},
        },
    .services =
        {
            {.names = {{.name = "account",
                        .productionKey = "ServerURL",
                        .what = "account service (logins, registration, text-message codes)",
                        .file = "UserCenterServer.plist",
                        .suffix = "/"},
                       {.name = "accountweb",
                        .productionKey = "UserCenterWebHost",
                        .what = "account service's web site (the password reset page)",
                        .hostOnly = true}},
             .make = [](Simulator& sim) { return make<svc::AccountService, &Cloud::account>(sim, "account"); }},
            {.names = {{.name = "backup", .productionKey = "ServerURL", .what = "contacts and calendar backup service", .file = "Info.plist"}},
             .make = [](Simulator& sim) { return make<svc::BackupService, &Cloud::backup>(sim, "backup"); }},
        },
}};

}  // namespace

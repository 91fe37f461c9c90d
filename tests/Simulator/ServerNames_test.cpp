// Every `--server NAME=URL` of halvern-sim reaches the client that NAME stands for: the simulator
// prepares its bundle, and the app's own address of that service, on the production and on the
// test setting, leads a request to a recording loopback server.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "AccountCentre/UCResetPasswordController.h"
#include "AccountCentre/UserCenterRequest.h"
#include "AppShell/Configuration.h"
#include "App/RZUserExperience.h"
#include "AppShell/ServiceHosts.h"
#include "CallIntercepter/DownloadBlockList.h"
#include "ContactsBackup/RequestURL.h"
#include "DeviceCare/ShakeResponse.h"
#include "Foundation/Bundle.h"
#include "Foundation/Sandbox.h"
#include "Kit/LoopbackService.h"
#include "SimWalk.h"
#include "Net/URLConnection.h"
#include "NetworkTraffic/CarrierServiceHelper.h"
#include "Scanner/YKDataService.h"
#include "support/Shell.h"

namespace {


// The server names `halvern-sim --help` lists.
std::vector<std::string> serverNamesFromHelp() {
    std::vector<std::string> names;
    const std::string text = shell::output(kSim + " --help");
    // Without any help text the list stays empty, and the size comparison in the test then fails
    // before a simulator is started.
    if (text.empty()) return names;
    std::istringstream in(text.substr(text.find("names:") + 6));
    std::string line;
    std::getline(in, line);  // the rest of the line that announces them
    // The list ends at the first blank line or at the end of the output.
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream words(line);
        std::string name;
        // Just the first word of a line counts, so "  feed  some text" gives "feed"; a line of
        // spaces adds nothing.
        if (words >> name) names.push_back(name);
    }
    return names;
}

}  // namespace

// The simulator run only prepares a home folder and quits. The requests are then sent from this
// process, which takes on that home's sandbox and bundle for one name at a time.
TEST(HalvernSim, EveryServerNameReachesTheServiceItNames) {
    // Functions rather than finished strings, because an address must be built after the prepared
    // bundle is loaded and again for each setting.
    const std::map<std::string, std::function<std::string()>> clients = {
        {"update", [] { return ServiceHosts::baseURL(ServiceHosts::Service::Update) + "/probe"; }},
        {"statistics", [] { return ServiceHosts::baseURL(ServiceHosts::Service::Statistics) + "/probe"; }},
        {"push", [] { return ServiceHosts::baseURL(ServiceHosts::Service::PushTokenRegistry) + "/probe"; }},
        {"version", [] { return RZUserExperience::versionFileURL(); }},
        {"blocklist", [] { return DownloadBlockList::serviceURL(); }},
        {"carrier", [] { return CarrierServiceHelper::queryURL("中国移动", "北京", "全球通"); }},
        {"urlsafety", [] { return YKDataService::checkURL(); }},
        {"account", [] { return UCURLWithParams(UCParamsForMethod(8)); }},
        {"accountweb", [] { return UCResetPasswordController::resetPageURL(); }},
        {"backup", [] { return inventoryV2RequestURL("1").value_or(""); }},
        {"lottery", [] { return ShakeResponse::baseAddress() + "?para=" + ShakeResponse::devicePara(); }},
        {"feed", [] { return ServiceHosts::baseURL(ServiceHosts::Service::AppFeed) + "/probe"; }},
        {"microblog", [] { return ServiceHosts::baseURL(ServiceHosts::Service::Microblog) + "/probe"; }},
    };
    const std::vector<std::string> names = serverNamesFromHelp();
    // The size catches a client whose name the help has dropped; the lookup in the loop catches a
    // listed name that has no client.
    ASSERT_EQ(names.size(), clients.size()) << "a server name without a client here, or the help changed";
    const std::string mine = fnd::Sandbox::root();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(clients.count(name));
        // One recorder per name, alive until the end of the turn, so it still listens after the
        // simulator has quit.
        svc::LoopbackService recorder;
        ASSERT_TRUE(recorder.start());
        const std::string home = fnd::Sandbox::tmp() + "/phone-" + name;
        const std::string script = fnd::Sandbox::tmp() + "/quit.sim";
        // The unnamed stream is destroyed at the end of this statement, which closes the script
        // before the simulator reads it.
        std::ofstream(script) << "quit\n";
        const std::string cmd = kSim + " --home '" + home + "' --services none --server " + name + "=" +
                                recorder.baseURL() + " --script '" + script + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);

        // The app as the simulator started it: its sandbox and the bundle it prepared.
        fnd::Sandbox::setRoot(home);
        fnd::Sandbox::setBundle(home + "/.simulator/Bundle");
        fnd::Bundle::main().reload();
        for (bool testServer : {false, true}) {
            Configuration::setObject(testServer, "KeyUseTestServer");
            const std::string url = clients.at(name)();
            // rfind from position 0 can match only at the start, so this demands a prefix. An
            // empty address fails too, and the assertion stops the test before a request goes to
            // another host.
            ASSERT_EQ(url.rfind(recorder.baseURL(), 0), 0u) << url << (testServer ? " (test server)" : "");
            // Without this the second setting would count 2 requests: its own and the one left
            // from the first.
            recorder.clearRequests();
            EXPECT_TRUE(net::URLConnection::sendSynchronousRequest(net::URLRequest(url)));
            EXPECT_EQ(recorder.requestCount(), 1u) << url;
        }
        // The next turn asks for its temporary folder again, so the test's own root and resources
        // return first.
        fnd::Sandbox::setRoot(mine);
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Bundle::main().reload();
    }
}

// A check as it goes over the wire: the request byte for byte, and the verdicts the loopback
// service's answers give, through the client's background queue back to the main queue.
#include <gtest/gtest.h>

#include "AppShell/ServiceHosts.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Net/URLConnection.h"
#include "Net/URLRequest.h"
#include "Scanner/YKDataService.h"
#include "Scanner/YKSafeURLUtil.h"
#include "UrlSafety/UrlSafetyService.h"

namespace {

// gtest builds a new fixture for each test, so the service's counts start from nothing every time.
class UrlSafetyCheck : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ASSERT_TRUE(service.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, service.baseURL());
    }
    void TearDown() override { ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, ""); }

    // The verdict of a check, as the main queue hears it.
    int check(const std::string& address) {
        // No test here expects 0, so a callback that never comes cannot pass for a verdict.
        int verdict = 0;
        bool onMain = false;
        YKDataService::safeURLRequest(address, [&](int v) {
            verdict = v;
            onMain = fnd::RunLoop::isMainThread();
        });
        // The callback writes to this function's locals, so it has to run before check returns.
        EXPECT_TRUE(fnd::DispatchQueue::settleSerialQueues(10));
        EXPECT_TRUE(onMain);
        return verdict;
    }

    // Takes its marker from the same setting that the request test uses to work out vk; a service
    // with a different marker refuses the check.
    svc::UrlSafetyService service{fnd::Bundle::main().settingString("UrlSafetyMarker"),
                                  fnd::Bundle::main().settingString("UrlSafetyLetterMap")};
};

}  // namespace

TEST_F(UrlSafetyCheck, RequestIsTheMultipartFormByteForByte) {
    const std::string address = "http://Example.com/A?z=1";
    std::string part;
    // Returns the urls field and also fills part, which the next line needs, so the order matters.
    const std::string urls = YKSafeURLUtil::URLNormalization(address, part);
    // An MD5 in hex has 32 characters; dropping the first 24 leaves the 8 that are sent.
    const std::string vk = YKSafeURLUtil::MD5(part + "safe" + fnd::Bundle::main().settingString("UrlSafetyMarker")).substr(24);
    const std::string b = "-----------------------------7d83e2d7a141e";  // two hyphens, then the boundary
    std::string expected = b + "\r\n";
    // The body is compared as one string, so the order of the fields counts. Each field is closed
    // by the delimiter that opens the next one, and mid has to stay last because it alone gets the
    // two closing hyphens.
    for (auto [name, value] : {std::pair<std::string, std::string>{"urls", urls}, {"product", "Zeredevarez"}, {"combo", "safe"},
                               {"v", "3"}, {"vk", vk}, {"mid", YKSafeURLUtil::user_mid()}})
        expected += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n" + b +
                    (name == "mid" ? "--\r\n" : "\r\n");

    // No verdict is set for example.com, and the service then answers that it is safe, which the
    // client reports as 3.
    EXPECT_EQ(check(address), 3);
    // Stops the test if nothing arrived, since the next line dereferences the last request.
    ASSERT_EQ(service.requestCount(), 1u);
    const auto sent = *service.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/check_outchain.php");
    EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; charset=UTF-8; boundary=---------------------------7d83e2d7a141e");
    EXPECT_EQ(sent.body, expected);
    EXPECT_EQ(vk.size(), 8u);
    // This only builds a request: the service still counts one check afterwards.
    EXPECT_EQ(YKDataService::checkRequest(address).timeoutInterval(), 30);
    ASSERT_EQ(service.checks().size(), 1u);
    // The whole address arrives in lower case, path included: /A has become /a.
    EXPECT_EQ(service.checks()[0].address, "http://example.com/a?z=1");
    EXPECT_EQ(service.checks()[0].domain, "example.com");
}

TEST_F(UrlSafetyCheck, VerdictsByDomainAndFailuresAreNeverSafe) {
    service.setVerdict("danger.test", svc::UrlSafetyService::Verdict::Dangerous);
    service.setVerdict("broken.com", svc::UrlSafetyService::Verdict::Broken);
    struct Case {
        const char* address;
        int verdict;
    } cases[] = {
        {"http://danger.test/x", 4},
        {"https://www.danger.test/", 4},
        {"http://broken.com/", 7},  // status 500, empty body
        {"http://safe.test/", 3},
        {"http://sub.danger.test.cn/", 3},  // another registrable domain
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.address), c.verdict) << c.address;
    // Shows that the 7 for broken.com came from the failed answer and not from a rejected check
    // value.
    EXPECT_EQ(service.refusedCount(), 0u);
}

TEST_F(UrlSafetyCheck, ARefusedOrUnreachableCheckFails) {
    // A service that shares another marker refuses the request check value.
    svc::UrlSafetyService strict{"0123456789", fnd::Bundle::main().settingString("UrlSafetyLetterMap")};
    ASSERT_TRUE(strict.start());
    // Replaces the address from SetUp; the fixture's own service keeps running but is not asked.
    ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, strict.baseURL());
    EXPECT_EQ(check("http://example.com/"), 7);
    // The request did arrive and was turned down, so this 7 is not a lost connection.
    EXPECT_EQ(strict.refusedCount(), 1u);

    // Copied while the service is still running, so that the second check goes to an address where
    // nothing listens any more.
    const std::string closed = strict.baseURL();
    strict.stop();
    ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, closed);
    // No answer at all gives the same 7 as a refusal or a status 500.
    EXPECT_EQ(check("http://example.com/"), 7);
}

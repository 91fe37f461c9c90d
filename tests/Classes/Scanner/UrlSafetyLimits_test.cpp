// The URL safety client against services that misbehave, end to end through its background queue:
// a reply that never ends, a check never answered (on the virtual clock, as the scanner waits for
// it), and the failures the loopback service can be told to give.
#include <gtest/gtest.h>

#include "AppShell/ServiceHosts.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/OutsideWait.h"
#include "Foundation/RunLoopRegistry.h"
#include "Scanner/YKDataService.h"
#include "UrlSafety/UrlSafetyService.h"
#include "support/RawHttp.h"

namespace {

class UrlSafetyLimits : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        fnd::Clock::setWaitsForBackgroundWork(true);
        fnd::detail::setAnswerGrace(0.3);
        fnd::detail::setSettleLimit(10);  // far below the check's 30 s time-out
    }
    void TearDown() override {
        ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, "");
        fnd::detail::setSettleLimit(0);
        fnd::detail::setAnswerGrace(0);
        fnd::Clock::setWaitsForBackgroundWork(false);
        fnd::Clock::useReal();
    }
    // Starts a check; the verdict and the virtual seconds it took land in `verdict` and `took`.
    void start(const std::string& base) {
        ServiceHosts::setBaseURL(ServiceHosts::Service::UrlSafety, base);
        const double began = fnd::Clock::monotonic();
        YKDataService::safeURLRequest("http://example.com/", [this, began](int v) {
            verdict = v;
            took = fnd::Clock::monotonic() - began;
        });
    }
    int verdict = 0;
    double took = -1;
};

}  // namespace

// A service that sends without end: the check fails at the reply's cap, having read only so much.
TEST_F(UrlSafetyLimits, AReplyWithoutEndFailsTheCheck) {
    // The usual answer grace: with the short one a reader that a busy machine holds back for a
    // moment is taken for a silent peer, and the clock moves on before the check has failed.
    fnd::detail::setAnswerGrace(0);
    raw_http::BadPeer peer(raw_http::BadPeer::Kind::Endless, std::size_t(64) << 20);
    start(peer.baseURL());
    fnd::Clock::advance(1);
    EXPECT_EQ(verdict, YKDataService::kVerdictFailed);
    EXPECT_EQ(took, 0.0);
    EXPECT_LT(peer.bytesSent(), std::size_t(24) << 20);
}

// A service that takes the check and never answers: the scanner's 30 s time-out runs on the
// virtual clock, and no watchdog ends the process meanwhile.
TEST_F(UrlSafetyLimits, ACheckNeverAnsweredFailsAfterItsTimeOut) {
    raw_http::BadPeer peer(raw_http::BadPeer::Kind::Silent);
    start(peer.baseURL());
    fnd::Clock::advance(29);
    EXPECT_EQ(verdict, 0);
    fnd::Clock::advance(11);
    EXPECT_EQ(verdict, YKDataService::kVerdictFailed);
    EXPECT_NEAR(took, 30.0, 1e-6);
}

// What `servicefail urlsafety` makes the loopback service give: each is a failed check, once.
TEST_F(UrlSafetyLimits, TheServicesFailuresEachFailOneCheck) {
    svc::UrlSafetyService service{fnd::Bundle::main().settingString("UrlSafetyMarker"),
                                  fnd::Bundle::main().settingString("UrlSafetyLetterMap")};
    ASSERT_TRUE(service.start());
    const struct {
        svc::Failure failure;
        double took;
    } cases[] = {
        {{svc::Failure::Kind::Code, 503}, 0},
        {{svc::Failure::Kind::Corrupt, 0}, 0},
        {{svc::Failure::Kind::NoReply, 0}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.failure.kind));
        service.failNext(c.failure);
        verdict = 0;
        start(service.baseURL());
        fnd::Clock::advance(40);
        EXPECT_EQ(verdict, YKDataService::kVerdictFailed);
        EXPECT_NEAR(took, c.took, 1e-6);
        verdict = 0;
        start(service.baseURL());
        fnd::Clock::advance(1);
        EXPECT_EQ(verdict, YKDataService::kVerdictSafe);
    }
}

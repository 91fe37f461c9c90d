// The carrier query code: the reply reader, the client against the loopback carrier server on
// 127.0.0.1, and the server's own strict reading of the request.
#include <gtest/gtest.h>

#include <string>

#include "AppShell/ServiceHosts.h"
#include "Carrier/CarrierQueryService.h"
#include "Foundation/RunLoop.h"
#include "Kit/LoopbackService.h"
#include "Net/URLConnection.h"
#include "NetworkTraffic/CarrierServiceHelper.h"
#include "NetworkTraffic/MTJSON.h"

namespace {

// Checks the carrier query from both ends: how reply text is turned into values, how the shared
// helper sends a query and reports the outcome, and which requests the local server accepts. In
// the query tests the helper is pointed at a loopback server and given a screen as delegate; ask()
// starts a query and runs the main loop until that screen has been answered. Tests that need odd
// or late replies start a plain loopback service of their own and move the base address to it.
fnd::Value dict(fnd::Dictionary d) { return fnd::Value(std::move(d)); }
fnd::Value array(fnd::Array a) { return fnd::Value(std::move(a)); }
fnd::Value text(const char* t) { return fnd::Value(t); }

// Finished and failed are counted apart, so a second answer to one query shows up in the counts.
// An empty reply with finished at 1 means that an answer came but held no object.
struct QueryScreen : QueryMessageCodeDelegate {
    int finished = 0, failed = 0;
    std::optional<fnd::Dictionary> reply;
    void queryMessageCodeFinished(const std::optional<fnd::Dictionary>& r) override {
        ++finished;
        reply = r;
    }
    void queryMessageCodeFailed() override { ++failed; }
    bool answered() const { return finished + failed > 0; }
};

class CarrierQuery : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::CarrierQuery, server.baseURL());
        helper().setQueryDelegate(screen);
    }
    // The helper is one shared instance, so a running connection is cancelled and the delegate
    // taken away before the screen and server of this test are destroyed.
    void TearDown() override {
        if (auto c = helper().conn()) c->cancel();
        helper().setQueryDelegate({});
    }
    static CarrierServiceHelper& helper() { return CarrierServiceHelper::sharedInstance(); }
    // Asks and waits for the answer on the main run loop.
    void ask(const char* carrier, const char* province, const char* brand) {
        helper().getServiceInfoFromCarrier(carrier, province, brand);
        // Returns at the first answer of either kind. When the time limit of 20 runs out it
        // records no failure of its own, so the callers check the counts.
        fnd::RunLoop::main().runUntil([&] { return screen->answered(); }, 20);
    }
    svc::CarrierQueryService server;
    std::shared_ptr<QueryScreen> screen = std::make_shared<QueryScreen>();
};

}  // namespace

// A value enters its container only when a separator or closing bracket follows it. In
// {"a":"1","b": the comma has stored a, so it is kept; in {"a":"1" nothing follows and the object
// stays empty. Numbers keep their spelling, so -1.5E3 comes back as that text.
TEST(MTJSON, ScalarsBecomeTextInsideOneOuterArray) {
    struct Case {
        const char* json;
        std::optional<fnd::Value> root;
    } cases[] = {
        {R"({"traffic_code":"CXLL","traffic_number":"10086"})",
         array({dict({{"traffic_code", text("CXLL")}, {"traffic_number", text("10086")}})})},
        {R"([{"a":"b"},{"c":"d"}])", array({array({dict({{"a", text("b")}}), dict({{"c", text("d")}})})})},
        {R"({"n": 12, "f": -1.5E3, "z": null, "t": true})",
         array({dict({{"n", text("12")}, {"f", text("-1.5E3")}, {"z", text("null")}, {"t", text("true")}})})},
        {R"({"a":"","b":"x"})", array({dict({{"b", text("x")}})})},  // an empty value is left out
        {R"(["x y","\"q\\\/\n"])", array({array({text("x y"), text("\"q\\/\n")})})},
        {R"({"a":"1","b":)", array({dict({{"a", text("1")}})})},  // unfinished: as far as it was built
        {R"({"a":"1")", array({dict({})})},
        {R"(12)", array({})},             // text after the last separator is dropped
        {R"("a","b")", array({text("a")})},
        {R"({"中":"文"})", array({dict({{"中", text("文")}})})},
        {"x", std::nullopt},              // a bare letter no JSON word uses
        {R"({"a":x})", std::nullopt},
        {"]", std::nullopt},              // nothing to close
        {"{}}", std::nullopt},
        {"\"\\", std::nullopt},           // a backslash at the end
        {R"(["\u12"])", std::nullopt},
        {R"(["\u12G4"])", std::nullopt},
        {"中", std::nullopt},             // not a character outside strings
        {"[\"\xff\"]", std::nullopt},     // not UTF-8
    };
    for (const Case& c : cases) {
        auto root = MTJSON::MTJSONStringToObject(c.json);
        ASSERT_EQ(root.has_value(), c.root.has_value()) << c.json;
        if (root) {
            EXPECT_EQ(*root, *c.root) << c.json << " gave " << root->description();
        }
    }
}

// Each "\u" is one UTF-16 unit: a surrogate pair joins into one character, a surrogate without
// its partner becomes U+FFFD, so the text is always UTF-8.
TEST(MTJSON, UnicodeEscapesJoinSurrogatePairsAndReplaceLoneOnes) {
    // The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, one character. In the
    // last case the first D83D is followed by another high half, so it is replaced and the second
    // one joins with DE00.
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {R"(["\u00e9\u4E2D"])", "é中"},
        {R"(["\ud83d\ude00"])", "😀"},
        {R"(["\ud83dx"])", "\xEF\xBF\xBDx"},
        {R"(["\ude00"])", "\xEF\xBF\xBD"},
        {R"(["\ud83d\u0041"])", "\xEF\xBF\xBD" "A"},
        {R"(["\ud83d\ud83d\ude00"])", "\xEF\xBF\xBD😀"},
    };
    for (const Case& c : cases) {
        auto root = MTJSON::MTJSONStringToObject(c.json);
        ASSERT_TRUE(root) << c.json;
        // The first index goes into the outer array the parser adds, the second into the array of
        // the text.
        EXPECT_EQ((*root)[0][0].asString(""), c.text) << c.json;
    }
}

TEST(MTJSON, NestingDeeperThanItsLimitIsRefused) {
    // Neither text closes its brackets, which is accepted as unfinished input, so the depth alone
    // decides between them.
    const std::string deepest(MTJSON::kMaxDepth, '['), tooDeep(MTJSON::kMaxDepth + 1, '[');
    EXPECT_TRUE(MTJSON::MTJSONStringToObject(deepest));
    EXPECT_FALSE(MTJSON::MTJSONStringToObject(tooDeep));
}

TEST_F(CarrierQuery, NamesGoOutEscapedAsUtf8AndTheCodeComesBack) {
    ask("中国移动", "广东", "动感地带");
    ASSERT_EQ(screen->finished, 1);
    ASSERT_TRUE(screen->reply);
    EXPECT_EQ((*screen->reply)["traffic_code"], text("CXLL"));
    EXPECT_EQ((*screen->reply)["traffic_number"], text("10086"));
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/querysms.php");
    // The parameters go out as operator, brand, province and city, not in the order of the
    // arguments, and the city repeats the province. Each of these characters takes three escaped
    // bytes: 中 is %E4%B8%AD.
    EXPECT_EQ(request->rawQuery,
              "operator=%E4%B8%AD%E5%9B%BD%E7%A7%BB%E5%8A%A8&brand=%E5%8A%A8%E6%84%9F%E5%9C%B0%E5%B8%A6"
              "&province=%E5%B9%BF%E4%B8%9C&city=%E5%B9%BF%E4%B8%9C");
    ASSERT_EQ(server.queries().size(), 1u);
    EXPECT_EQ(server.queries()[0].brand, "动感地带");
}

TEST_F(CarrierQuery, AnUnknownRegionsNullIsHandedOverUnchanged) {
    ask("中国电信", "西藏", "电信");
    ASSERT_TRUE(screen->reply);
    // The answer is the word NULL as text, not a missing value, and the helper does not turn it
    // into one.
    EXPECT_EQ((*screen->reply)["traffic_code"], text("NULL"));
    EXPECT_EQ((*screen->reply)["traffic_number"], text("NULL"));
}

TEST_F(CarrierQuery, RepliesThatAreNoAnswerFailTheQuery) {
    svc::LoopbackService other;
    ASSERT_TRUE(other.start());
    ServiceHosts::setBaseURL(ServiceHosts::Service::CarrierQuery, other.baseURL());
    const std::string object = R"({"traffic_code":"CXLL","traffic_number":"10086"})";
    struct Case {
        const char* what;
        svc::Reply reply;
        int finished, failed;
        bool object;
    } cases[] = {
        {"an object", svc::Reply::text(object), 1, 0, true},
        {"an error status with an object", svc::Reply::text(object, 500), 0, 1, false},
        {"a redirect status", svc::Reply::text(object, 304), 0, 1, false},
        {"more than 64 KiB", svc::Reply::text(object + std::string(64 * 1024, ' ')), 0, 1, false},
        {"an array of objects", svc::Reply::text("[" + object + "]"), 1, 0, false},
        {"no JSON", svc::Reply::text("<html>busy</html>"), 1, 0, false},
        {"not UTF-8", svc::Reply::bytes("{\"traffic_code\":\"\xC3\"}"), 1, 0, false},
    };
    // A bad status or too long a body fails the query, while a body that arrives whole but holds
    // no object finishes it with an empty reply. The screen is reset in place, since the helper
    // was given this very object as its delegate.
    for (const Case& c : cases) {
        *screen = QueryScreen{};
        other.enqueueReply(c.reply);
        ask("中国联通", "北京", "联通3G");
        EXPECT_EQ(screen->finished, c.finished) << c.what;
        EXPECT_EQ(screen->failed, c.failed) << c.what;
        EXPECT_EQ(screen->reply.has_value(), c.object) << c.what;
    }

    // A closed port.
    const std::string closed = other.baseURL();
    other.stop();
    ServiceHosts::setBaseURL(ServiceHosts::Service::CarrierQuery, closed);
    *screen = QueryScreen{};
    ask("中国联通", "北京", "联通3G");
    EXPECT_EQ(screen->failed, 1);
    EXPECT_EQ(screen->finished, 0);
}

TEST_F(CarrierQuery, ANewQueryReplacesTheRunningOneAndACancelledQuerySaysNothing) {
    svc::LoopbackService slow;
    ASSERT_TRUE(slow.start());
    ServiceHosts::setBaseURL(ServiceHosts::Service::CarrierQuery, slow.baseURL());
    // Shanghai is answered late, Beijing at once.
    slow.on("GET", "/querysms.php", [](const svc::RecordedRequest& r) {
        const bool shanghai = r.queryValue("province") == "%E4%B8%8A%E6%B5%B7";
        svc::Reply reply = svc::Reply::text(shanghai ? R"({"traffic_code":"OLD","traffic_number":"1"})"
                                                     : R"({"traffic_code":"NEW","traffic_number":"2"})");
        if (shanghai) reply.delay = std::chrono::milliseconds(150);
        return reply;
    });
    // This query is left running, so the next one starts while the late reply is still to come.
    helper().getServiceInfoFromCarrier("中国移动", "上海", "全球通");
    ask("中国移动", "北京", "全球通");
    // The late reply is due after 150 ms; running for 250 ms more would let it show up as a second
    // answer.
    fnd::RunLoop::main().runFor(0.25);
    EXPECT_EQ(screen->finished, 1);
    ASSERT_TRUE(screen->reply);
    EXPECT_EQ((*screen->reply)["traffic_code"], text("NEW"));

    *screen = QueryScreen{};
    helper().getServiceInfoFromCarrier("中国移动", "上海", "全球通");
    helper().conn()->cancel();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(screen->answered());
}

// Upper-case escapes of valid UTF-8 are accepted, but not for a letter, so %41 for A is refused
// although it decodes well. The four parameters must each come once and no other may be added.
TEST(CarrierQueryService, AcceptsOnlyParametersEscapedExactlyAsUtf8) {
    const std::string good = "operator=%E4%B8%AD%E5%9B%BD%E7%A7%BB%E5%8A%A8&brand=%E5%85%A8%E7%90%83%E9%80%9A"
                             "&province=%E5%8C%97%E4%BA%AC&city=%E5%8C%97%E4%BA%AC";
    struct Case {
        const char* what;
        std::string query;
        bool accepted;
    } cases[] = {
        {"escaped UTF-8", good, true},
        {"letters and digits as they are", "operator=%E4%B8%AD&brand=2G&province=a&city=a", true},
        {"lower-case hex", "operator=%e4%b8%ad&brand=2G&province=a&city=a", false},
        {"raw UTF-8", "operator=中国移动&brand=全球通&province=北京&city=北京", false},
        {"GBK escaped", "operator=%D6%D0%B9%FA%D2%C6%B6%AF&brand=a&province=b&city=b", false},
        {"an escaped letter", "operator=%41&brand=a&province=b&city=b", false},
        {"a plus for a space", "operator=a+b&brand=a&province=b&city=b", false},
        {"a cut escape", "operator=%E4%B&brand=a&province=b&city=b", false},
        {"a bad escape", "operator=%zz&brand=a&province=b&city=b", false},
        {"no city", "operator=a&brand=a&province=b", false},
        {"a parameter twice", good + "&city=x", false},
        {"another parameter", good + "&extra=1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(svc::CarrierQueryService::decode(c.query).has_value(), c.accepted) << c.what;

    svc::CarrierQueryService server;
    ASSERT_TRUE(server.start());
    // The second query changes only the city of the good one, which then differs from the
    // province, and is refused.
    for (auto [query, status] : {std::pair{good, 200}, {good.substr(0, good.rfind("&city=")) + "&city=%E4%B8%8A", 400},
                                 {"operator=%E4%B8%AD&brand=a&province=b&city=b", 400}}) {
        net::URLResponse response;
        net::URLConnection::sendSynchronousRequest(net::URLRequest(server.baseURL() + "/querysms.php?" + query), &response);
        EXPECT_EQ(response.statusCode, status) << query;
    }
    // Only the two requests answered with 400 count; the static decode() calls above do not go
    // through this server.
    EXPECT_EQ(server.refusedCount(), 2u);
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Kit/LoopbackService.h"
#include "Net/HTTPCookieStorage.h"
#include "Net/URLConnection.h"

using namespace net;
using namespace std::chrono_literals;

namespace {
std::string text(const fnd::Data& d) { return std::string(d.begin(), d.end()); }

class URLConnectionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    std::string url(const std::string& pathAndQuery) const { return service.baseURL() + pathAndQuery; }
    svc::LoopbackService service;
};
}  // namespace

TEST_F(URLConnectionTest, GetReturnsBodyStatusAndExpectedLength) {
    service.on("GET", "/hello", [](const svc::RecordedRequest&) {
        svc::Reply r = svc::Reply::text("hi there", 201);
        r.contentType = "text/plain; charset=utf-8";
        return r;
    });
    URLRequest request(url("/hello?a=1+2&b=%41"));
    request.setValue("yes", "X-Test");
    URLResponse response;
    auto body = URLConnection::sendSynchronousRequest(request, &response);
    ASSERT_TRUE(body);
    EXPECT_EQ(text(*body), "hi there");
    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.expectedContentLength, 8);
    EXPECT_EQ(response.mimeType, "text/plain");
    EXPECT_EQ(response.textEncodingName, "utf-8");
    auto rec = service.lastRequest();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->method, "GET");
    EXPECT_EQ(rec->path, "/hello");
    EXPECT_EQ(rec->rawQuery, "a=1+2&b=%41");  // the service sees the query exactly as sent
    EXPECT_EQ(rec->header("x-test"), "yes");
}

TEST_F(URLConnectionTest, ErrorStatusIsAnAnswerNotAFailure) {
    URLResponse response;
    Error error;
    auto body = URLConnection::sendSynchronousRequest(URLRequest(url("/missing")), &response, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(response.statusCode, 404);
}

TEST_F(URLConnectionTest, PostSendsBodyFormFieldsAndMultipart) {
    URLRequest raw(url("/raw"));
    raw.setHTTPMethod("POST");
    raw.setHTTPBody(fnd::Data{0, 1, 2, 0xff});
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(raw));
    URLRequest form(url("/form"));
    form.setFormFields({{"name", "a b&c"}, {"中", "+/="}});
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(form));
    URLRequest multi(url("/multi"));
    multi.setMultipartBody({{"field", "", "", {'v'}}, {"file", "a.txt", "text/plain", {'x', 'y'}}}, "BOUND");
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(multi));

    auto reqs = service.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].body, std::string("\0\1\2\xff", 4));
    EXPECT_EQ(reqs[1].body, "name=a%20b%26c&%E4%B8%AD=%2B%2F%3D");
    EXPECT_EQ(reqs[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(reqs[2].header("Content-Type"), "multipart/form-data; boundary=BOUND");
    EXPECT_EQ(reqs[2].body,
              "--BOUND\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\nv\r\n"
              "--BOUND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
              "Content-Type: text/plain\r\n\r\nxy\r\n--BOUND--\r\n");
}

TEST_F(URLConnectionTest, GzipBodyArrivesDecoded) {
    service.enqueueReply(svc::Reply::gzipped("compressed text"));
    auto body = URLConnection::sendSynchronousRequest(URLRequest(url("/z")));
    ASSERT_TRUE(body);
    EXPECT_EQ(text(*body), "compressed text");
}

TEST_F(URLConnectionTest, CookiesAreSharedAcrossRequests) {
    svc::Reply set = svc::Reply::text("set");
    set.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    service.enqueueReply(set);
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/login"))));
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/next"))));
    EXPECT_EQ(service.lastRequest()->header("Cookie"), "session=abc");
    auto cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "session");

    HTTPCookieStorage::sharedHTTPCookieStorage().setCookieAcceptPolicy(HTTPCookieStorage::AcceptPolicy::Never);
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/none"))));
    EXPECT_EQ(service.lastRequest()->header("Cookie"), "");
}

// A login outlives a restart: cookies with an expiry come back when the same sandbox is opened
// again (the next launch), session cookies do not, and another sandbox has none of them.
TEST_F(URLConnectionTest, CookiesWithAnExpiryOutliveARestart) {
    svc::Reply set = svc::Reply::text("set");
    set.headers.emplace_back("Set-Cookie", "kept=1; Max-Age=86400; Path=/");
    set.headers.emplace_back("Set-Cookie", "gone=2; Path=/");
    set.headers.emplace_back("Set-Cookie", "lasting=3; Expires=Wed, 01 Jan 2070 00:00:00 GMT; Path=/; HttpOnly");
    service.enqueueReply(set);
    // A jar an earlier version left readable by all is replaced by one only the owner may read.
    const std::string jar = HTTPCookieStorage::filePath();
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(jar)));
    ASSERT_TRUE(fnd::FileManager::writeFile(jar, std::string_view("")));
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/login"))));
    struct stat st {};
    ASSERT_EQ(::stat(jar.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const std::string home = fnd::Sandbox::root();
    fnd::Sandbox::setRoot(home);  // the next launch of the app
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/next"))));
    EXPECT_THAT(service.lastRequest()->header("Cookie"), testing::AnyOf("kept=1; lasting=3", "lasting=3; kept=1"));

    fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("other-device"));
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/elsewhere"))));
    EXPECT_EQ(service.lastRequest()->header("Cookie"), "");

    fnd::Sandbox::setRoot(home);
    HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    fnd::Sandbox::setRoot(home);
    ASSERT_TRUE(URLConnection::sendSynchronousRequest(URLRequest(url("/after-logout"))));
    EXPECT_EQ(service.lastRequest()->header("Cookie"), "");
}

TEST_F(URLConnectionTest, ClosedPortFailsQuickly) {
    int port = service.port();
    service.stop();
    URLRequest request("http://127.0.0.1:" + std::to_string(port) + "/x", CachePolicy::UseProtocolCachePolicy, 2);
    Error error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request, nullptr, &error));
    EXPECT_EQ(error.code, Error::CannotConnectToHost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(URLConnectionTest, SilentServerTimesOut) {
    svc::Reply slow = svc::Reply::text("late");
    slow.delay = 5s;
    service.enqueueReply(slow);
    URLRequest request(url("/slow"), CachePolicy::ReloadIgnoringLocalCacheData, 0.3);
    Error error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request, nullptr, &error));
    EXPECT_EQ(error.code, Error::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(URLConnection, RefusesOtherSchemesAndBadAddresses) {
    Error error;
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(URLRequest("file:///etc/passwd"), nullptr, &error));
    EXPECT_EQ(error.code, Error::UnsupportedURL);
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(URLRequest("http://[::1"), nullptr, &error));
    EXPECT_EQ(error.code, Error::BadURL);
}

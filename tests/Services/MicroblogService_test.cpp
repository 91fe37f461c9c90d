#include <gtest/gtest.h>

#include <regex>

#include "Foundation/Clock.h"
#include "Microblog/MicroblogService.h"
#include "Net/JSON.h"
#include "Net/URLConnection.h"
#include "Net/URLEscape.h"

namespace {

constexpr const char* kKey = "7260981564";
constexpr const char* kSecret = "c7d2e94b10f6a8d35e2b9c07f4a1d6e8";
constexpr const char* kRedirect = "http://www.halvern.example/share/callback";

class Microblog : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000});
        ASSERT_TRUE(service.start());
    }
    void TearDown() override { fnd::Clock::useReal(); }

    fnd::Value send(net::URLRequest request, int* status = nullptr) {
        net::URLResponse r;
        auto body = net::URLConnection::sendSynchronousRequest(request, &r);
        if (status) *status = r.statusCode;
        return body ? net::JSON::parse(fnd::textOf(*body)).value_or(fnd::Value()) : fnd::Value();
    }
    // The authorisation page's links.
    std::vector<std::string> links() {
        net::URLRequest r(service.baseURL() + "/oauth2/authorize?client_id=" + kKey + "&redirect_uri=" +
                          net::percentEscapeComponent(kRedirect) + "&response_type=code&display=mobile");
        auto page = net::URLConnection::sendSynchronousRequest(r);
        std::vector<std::string> out;
        std::string html = page ? fnd::textOf(*page) : "";
        std::regex link("href=\"([^\"]*)\"");
        for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
            out.push_back(std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&"));
        return out;
    }
    fnd::Value token(const std::string& code, const std::string& secret = kSecret) {
        net::URLRequest r(service.baseURL() + "/oauth2/access_token");
        r.setFormFields({{"client_id", kKey}, {"client_secret", secret}, {"grant_type", "authorization_code"}, {"code", code},
                         {"redirect_uri", kRedirect}});
        return send(r);
    }
    std::string codeOf(const std::string& link) { return link.substr(link.find("code=") + 5); }
    fnd::Value update(const std::string& accessToken, const std::string& text) {
        net::URLRequest r(service.baseURL() + "/2/statuses/update.json");
        r.setFormFields({{"access_token", accessToken}, {"status", text}});
        return send(r);
    }

    svc::MicroblogService service{kKey, kSecret, kRedirect};
};

}  // namespace

TEST_F(Microblog, TheAllowLinkGivesACodeForOneToken) {
    auto l = links();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].rfind(std::string(kRedirect) + "?code=", 0), 0u);
    EXPECT_NE(l[1].find("error_code=21330"), std::string::npos);
    EXPECT_EQ(token(codeOf(l[0]), "wrong")["error_code"], fnd::Value(21325)) << "the wrong secret spends the code too";
    const std::string code = codeOf(links()[0]);
    auto t = token(code);
    EXPECT_TRUE(t["access_token"].isString());
    EXPECT_EQ(t["uid"], fnd::Value(svc::MicroblogService::kUid));
    EXPECT_EQ(token(code)["error_code"], fnd::Value(21325)) << "a code is good once";

    net::URLRequest wrongClient(service.baseURL() + "/oauth2/authorize?client_id=1&redirect_uri=x");
    net::URLResponse response;
    net::URLConnection::sendSynchronousRequest(wrongClient, &response);
    EXPECT_EQ(response.statusCode, 400);
}

TEST_F(Microblog, PostsTheirRepeatsExpiryAndRevocation) {
    const std::string t = token(codeOf(links()[0]))["access_token"].asString();
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(update(t, "第一条")["id"].isInteger());
    EXPECT_EQ(update(t, "第一条")["error"], fnd::Value("repeat content!"));
    EXPECT_EQ(update(t, std::string(141, 'x') + std::string(141, 'y'))["error_code"], fnd::Value(20012));
    EXPECT_TRUE(update(t, std::string(280, 'x'))["id"].isInteger()) << "280 letters weigh 140";

    net::URLRequest upload(service.baseURL() + "/2/statuses/upload.json");
    upload.setMultipartBody({{"access_token", "", "", fnd::bytesOf(t)},
                             {"status", "", "", fnd::bytesOf("带图")},
                             {"pic", "pic.jpg", "image/jpeg", fnd::Data(300, 7)}});
    EXPECT_TRUE(send(upload)["id"].isInteger());
    auto posts = service.posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].pictureBytes, 0u);
    EXPECT_EQ(posts[2].text, "带图");
    EXPECT_EQ(posts[2].pictureBytes, 300u);

    fnd::Clock::advance(svc::MicroblogService::kTokenLifetime + 1);
    EXPECT_EQ(update(t, "later")["error_code"], fnd::Value(21327));
    const std::string fresh = token(codeOf(links()[0]))["access_token"].asString();
    EXPECT_EQ(send(net::URLRequest(service.baseURL() + "/oauth2/revokeoauth2?access_token=" + fresh))["result"], fnd::Value("true"));
    EXPECT_EQ(update(fresh, "after revoking")["error_code"], fnd::Value(21332));

    service.failNext({svc::Failure::Kind::Code, 21327});
    EXPECT_EQ(send(net::URLRequest(service.baseURL() + "/oauth2/revokeoauth2"))["error"], fnd::Value("expired_token"));
}

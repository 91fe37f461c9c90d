#include <gtest/gtest.h>

#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Kit/LoopbackService.h"
#include "Net/RemoteDataCache.h"

using net::RemoteDataCache;

namespace {

class RemoteData : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.on("GET", "/a.png", [](const svc::RecordedRequest&) { return svc::Reply::bytes("picture-a"); });
        service.on("GET", "/slow.png", [](const svc::RecordedRequest&) {
            svc::Reply r = svc::Reply::bytes("slow");
            r.delay = std::chrono::milliseconds(200);
            return r;
        });
        service.on("GET", "/gone.png", [](const svc::RecordedRequest&) { return svc::Reply::withStatus(404); });
        service.on("GET", "/huge.png", [](const svc::RecordedRequest&) {
            return svc::Reply::bytes(std::string(RemoteDataCache::kMaxItemBytes + 1, 'x'));
        });
    }
    std::string url(const std::string& path) const { return service.baseURL() + path; }

    // Asks and waits for the answer on the main run loop.
    std::optional<fnd::Data> fetch(RemoteDataCache& cache, const std::string& address) {
        bool done = false;
        std::optional<fnd::Data> got;
        cache.dataForURL(address, [&](const std::optional<fnd::Data>& d) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            got = d, done = true;
        });
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return done; }, 10));
        return got;
    }

    svc::LoopbackService service;
};

}  // namespace

// Memory, then disk, then the network: each address is downloaded once.
TEST_F(RemoteData, AnAddressIsDownloadedOnceAndThenServedFromMemoryOrDisk) {
    auto cache = std::make_shared<RemoteDataCache>(fnd::Sandbox::caches() + "/RemoteData");
    EXPECT_EQ(fetch(*cache, url("/a.png")), fnd::bytesOf("picture-a"));
    EXPECT_EQ(service.requestCount(), 1u);

    bool atOnce = false;
    cache->dataForURL(url("/a.png"), [&](const std::optional<fnd::Data>& d) { atOnce = d == fnd::bytesOf("picture-a"); });
    EXPECT_TRUE(atOnce) << "a memory hit answers at once";

    ASSERT_TRUE(fnd::DispatchQueue::drain());  // the disk copy is written in the background
    auto fresh = std::make_shared<RemoteDataCache>(cache->folder());
    EXPECT_EQ(fresh->cachedData(url("/a.png")), fnd::bytesOf("picture-a"));
    EXPECT_EQ(fetch(*fresh, url("/a.png")), fnd::bytesOf("picture-a"));
    EXPECT_EQ(service.requestCount(), 1u) << "the second cache reads the disk";
}

TEST_F(RemoteData, ManyAsksOfOneAddressShareOneDownloadAndACancelledOneHearsNothing) {
    auto cache = std::make_shared<RemoteDataCache>(fnd::Sandbox::caches() + "/RemoteData");
    int answers = 0, cancelledAnswers = 0;
    cache->dataForURL(url("/slow.png"), [&](const std::optional<fnd::Data>& d) { answers += d == fnd::bytesOf("slow"); });
    auto ticket = cache->dataForURL(url("/slow.png"), [&](const std::optional<fnd::Data>&) { ++cancelledAnswers; });
    cache->dataForURL(url("/slow.png"), [&](const std::optional<fnd::Data>& d) { answers += d == fnd::bytesOf("slow"); });
    cache->cancel(ticket);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return answers == 2; }, 10));
    EXPECT_EQ(cancelledAnswers, 0);
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(RemoteData, WhatCannotBeLoadedGivesNothingAndIsNotKept) {
    auto cache = std::make_shared<RemoteDataCache>(fnd::Sandbox::caches() + "/RemoteData");
    const std::string cases[] = {url("/gone.png"), url("/huge.png"), "http://127.0.0.1:1/closed.png", "file:///etc/passwd",
                                 "list_icon_50.png", ""};
    for (const auto& address : cases) {
        EXPECT_FALSE(fetch(*cache, address)) << address;
        EXPECT_FALSE(cache->cachedData(address)) << address;
    }
}

// A disk entry that belongs to another address (or was cut short) is not taken.
TEST_F(RemoteData, ADiskEntryIsTakenOnlyForItsOwnAddress) {
    auto cache = std::make_shared<RemoteDataCache>(fnd::Sandbox::caches() + "/RemoteData");
    ASSERT_TRUE(fetch(*cache, url("/a.png")));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    const auto files = fnd::FileManager::contentsOfDirectory(cache->folder());
    ASSERT_EQ(files.size(), 1u);
    const std::string file = cache->folder() + "/" + files[0];
    for (const std::string& damaged : {std::string("http://elsewhere/a.png\npicture-a"), url("/a.png"), std::string()}) {
        ASSERT_TRUE(fnd::FileManager::writeFile(file, damaged));
        auto fresh = std::make_shared<RemoteDataCache>(cache->folder());
        EXPECT_FALSE(fresh->cachedData(url("/a.png"))) << damaged;
    }
}

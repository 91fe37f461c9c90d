#include <gtest/gtest.h>

#include "Foundation/RunLoop.h"
#include "Kit/LoopbackService.h"
#include "UI/Image.h"
#include "UI/ImageView+WebCache.h"
#include "UI/ImageView.h"

namespace {

std::string pngOf(ui::Size size) {
    auto bytes = ui::Image::placeholder("p", size)->pngData();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A reused view shows the picture it was asked for last, never the one of its earlier row, even
// when that one arrives later.
TEST(ImageViewWebCache, AReusedViewShowsOnlyItsLatestPicture) {
    svc::LoopbackService service;
    ASSERT_TRUE(service.start());
    service.on("GET", "/old.png", [](const svc::RecordedRequest&) {
        svc::Reply r = svc::Reply::bytes(pngOf({30, 30}));
        r.delay = std::chrono::milliseconds(300);
        return r;
    });
    service.on("GET", "/new.png", [](const svc::RecordedRequest&) { return svc::Reply::bytes(pngOf({20, 10})); });
    service.on("GET", "/text.png", [](const svc::RecordedRequest&) { return svc::Reply::bytes("not a picture"); });

    auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 57, 57));
    auto placeholder = ui::Image::placeholder("wait", {5, 5});
    ui::setImageWithURL(*view, service.baseURL() + "/old.png", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    ui::setImageWithURL(*view, service.baseURL() + "/new.png", placeholder);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return view->image() != placeholder; }, 10));
    EXPECT_EQ(view->image()->size(), ui::Size(20, 10));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return service.requestCount() == 2; }, 10));
    fnd::RunLoop::main().runUntil([] { return false; }, 0.6);
    EXPECT_EQ(view->image()->size(), ui::Size(20, 10)) << "the earlier row's picture came later and was dropped";

    // Bytes that are no picture leave the placeholder.
    ui::setImageWithURL(*view, service.baseURL() + "/text.png", placeholder);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return service.requestCount() == 3; }, 10));
    fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(view->image(), placeholder);
}

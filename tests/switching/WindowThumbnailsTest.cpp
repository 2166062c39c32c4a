/*
 * Tests how window thumbnails are captured through a fake platform, scaled to fit 96 by 96, cached
 * per window, and handed either to a callback or announced by the ready signal. The fixture gives
 * window 1 a large pinkish picture and window 2 a small green one. Window 3 and window 9 get
 * neither, and the tests expect their captures to yield no picture. The fake capture holds each
 * request until `finish(n)` completes the request at index n, so a test picks exactly when, and in
 * what order, answers arrive.
 */
#include "switching/WindowThumbnails.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::switching;
using kelo::test::FakePlatform;

namespace {

struct Thumbnails : ::testing::Test {
    FakePlatform p;
    WindowThumbnails thumbnails{&p};
    // Each callback answer is appended here, so its size shows how many answers came and whether
    // any came at once.
    std::vector<QImage> answers;

    void SetUp() override {
        p.capture.sizes = {{1, Size{1200, 800}}, {2, Size{60, 40}}};
        p.capture.colors = {{1, QColor(0xd0, 0x30, 0x80)}, {2, Qt::green}};
    }
    void ask(platform::WindowId window) {
        thumbnails.windowThumbnail(window, {96, 96}, [this](QImage i) { answers.push_back(i); });
    }
};

} // namespace

// The picture keeps the source's aspect ratio and shrinks to the 96 by 96 bound, but is never
// enlarged. Each side is at least one pixel. For example, 147 x 98 scales by 96/147 ≈ 0.653, which
// gives 96 x 64. Tiny, zero, negative and NaN sides all come out as 1.
TEST(ThumbnailSize, FitsInsideTheMaximumWithoutEverEnlarging) {
    struct Case {
        Size source;
        QSize picture;
    };
    const Case cases[] = {
        {{1200, 800}, {96, 64}}, {{800, 1200}, {64, 96}},
        {{60, 40}, {60, 40}},    {{0.5, 300}, {1, 96}},
        {{147, 98}, {96, 64}},   {{96, 96}, {96, 96}},
        {{0, 0}, {1, 1}},        {{20000, 10}, {96, 1}},
        {{-5, 40}, {1, 40}},     {{std::nan(""), 40}, {1, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fitWithin(c.source, {96, 96}), c.picture)
            << c.source.width << " x " << c.source.height;
}

// Once window 1's picture is cached, a second ask answers at once from the cache. It issues no
// second capture request and does no permission check.
TEST_F(Thumbnails, ACachedPictureAnswersWithoutAskingThePermissionOrTheServer) {
    ask(1);
    ASSERT_EQ(p.capture.requests.size(), 1u);
    EXPECT_EQ(p.capture.requests[0].maximum, QSize(96, 96));
    // Completes request 0, the only one pending, which delivers the scaled 96 x 64 picture to the
    // callback.
    p.capture.finish(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), QSize(96, 64));
    EXPECT_EQ(answers[0].pixelColor(10, 10), QColor(0xd0, 0x30, 0x80));

    p.perms.capture = false; // withdrawn meanwhile
    ask(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].size(), QSize(96, 64));
    EXPECT_EQ(p.capture.requests.size(), 1u);
}

// The permission check comes before any capture. A refusal still answers at once, with a null
// image, and it neither prompts for permission nor starts a capture.
TEST_F(Thumbnails, WithoutThePermissionNothingIsCapturedAndNothingAsked) {
    p.perms.capture = false;
    ask(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].isNull());
    EXPECT_TRUE(p.capture.requests.empty());
    EXPECT_EQ(p.perms.captureRequests, 0);
}

// A failed capture leaves the cache empty, so asking again starts a second request instead of
// serving a remembered failure.
TEST_F(Thumbnails, AFailedCaptureStoresNothingSoTheNextRequestTriesAgain) {
    ask(3); // gone since the listing
    p.capture.finish(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].isNull());
    EXPECT_EQ(thumbnails.count(), 0);
    ask(3);
    EXPECT_EQ(p.capture.requests.size(), 2u);
}

// `removeAllObjects` empties the cache and releases the capture still under way. When that capture
// ends later, it neither fills the cache nor calls its callback, so the next ask for window 1
// captures afresh.
TEST_F(Thumbnails, EveryOpeningRecapturesAndALateCaptureNeverLandsInTheEmptiedCache) {
    ask(1);
    p.capture.finish(0);
    ask(2); // still running when the palette hides
    thumbnails.removeAllObjects();
    EXPECT_EQ(p.capture.releases, 1);
    EXPECT_EQ(thumbnails.count(), 0);
    p.capture.finish(1);
    EXPECT_EQ(thumbnails.count(), 0) << "the earlier opening's picture is dropped";
    EXPECT_EQ(answers.size(), 1u);

    ask(1); // the next opening
    EXPECT_EQ(p.capture.requestsFor(1), 2);
    p.capture.finish(2);
    EXPECT_EQ(thumbnails.count(), 1);
}

// `request` returns true only when the picture is already cached. Otherwise it starts a capture,
// and `ready` later carries the window id, but only if a picture actually arrived.
TEST_F(Thumbnails, TheViewsRequestSignalsWhenThePictureArrives) {
    std::vector<quint64> ready;
    QObject::connect(&thumbnails, &WindowThumbnails::ready,
                     [&](quint64 window) { ready.push_back(window); });
    EXPECT_FALSE(thumbnails.request(2));
    p.capture.finish(0);
    EXPECT_EQ(ready, (std::vector<quint64>{2}));
    EXPECT_TRUE(thumbnails.request(2)) << "cached: shown at once";
    EXPECT_EQ(p.capture.requests.size(), 1u);
    EXPECT_FALSE(thumbnails.request(9));
    p.capture.finish(1); // no picture: no signal
    EXPECT_EQ(ready.size(), 1u);
}

// While a capture of a window is pending, a repeated `request` starts nothing new. After a clear,
// the stale request's answer neither fills the cache nor frees the new pending one. Only request
// 1's answer makes the window cached.
TEST_F(Thumbnails, TheViewNeverCapturesAWindowTwiceAtOnce) {
    EXPECT_FALSE(thumbnails.request(1));
    EXPECT_FALSE(thumbnails.request(1));
    EXPECT_EQ(p.capture.requests.size(), 1u);
    thumbnails.removeAllObjects(); // the palette hid with the capture under way
    EXPECT_FALSE(thumbnails.request(1)) << "the next opening asks again";
    EXPECT_EQ(p.capture.requests.size(), 2u);
    p.capture.finish(0);
    EXPECT_FALSE(thumbnails.request(1)) << "the old answer changed nothing";
    EXPECT_EQ(p.capture.requests.size(), 2u);
    p.capture.finish(1);
    EXPECT_TRUE(thumbnails.request(1));
}

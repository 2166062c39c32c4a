// Window pictures from the real server: a covered window gives its own pixels,
// with and without a compositing manager; windows that have gone, are minimized
// or are being redirected away give no picture and no crash.

#include "X11Fixture.h"

#include "platform/x11/X11WindowCapture.h"

using namespace kelo;
using namespace kelo::e2e;
using namespace std::chrono_literals;

namespace {

constexpr QRgb kCovered = 0xd03080;
constexpr QRgb kCover = 0x20a040;

class X11WindowCaptureE2E : public test::X11Fixture {
protected:
    // result is set by the callback. An empty optional means no answer came within 10s, which is
    // different from an answer holding a null image.
    std::optional<QImage> captureOf(platform::WindowId window, QSize maximum = {96, 96}) {
        std::optional<QImage> result;
        platform->windowCapture().capture(window, maximum, [&](QImage i) { result = i; });
        if (!waitUntil([&] { return result.has_value(); }, 10s))
            return std::nullopt;
        return result;
    }
    // Every pixel within `tolerance` of `rgb` in each channel.
    static bool allOf(const QImage& image, QRgb rgb, int tolerance = 2) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (std::abs(qRed(px) - qRed(rgb)) > tolerance ||
                    std::abs(qGreen(px) - qGreen(rgb)) > tolerance ||
                    std::abs(qBlue(px) - qBlue(rgb)) > tolerance || qAlpha(px) != 255)
                    return false;
            }
        return true;
    }

    // A 600 x 400 window entirely under a larger one.
    void coveredPair(std::unique_ptr<TestClient>& covered, std::unique_ptr<TestClient>& cover) {
        ClientOptions a;
        a.title = "Covered";
        a.color = kCovered;
        a.width = 600;
        a.height = 400;
        a.position = {{200, 200}};
        covered = openClient(a);
        ASSERT_TRUE(covered);
        ClientOptions b;
        b.title = "Cover";
        b.color = kCover;
        b.width = 900;
        b.height = 700;
        b.position = {{100, 100}};
        cover = openClient(b);
        ASSERT_TRUE(cover);
        ASSERT_TRUE(activate(cover->window()));
        // What the screen shows where the covered window lies is the cover.
        ASSERT_TRUE(waitUntil(
            [&] { return desktop->probe().pixel(400, 400).rgb() == (0xff000000u | kCover); }, 10s));
    }
};

class X11WindowCaptureCompositedE2E : public X11WindowCaptureE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.compositor = true;
        return o;
    }
};

} // namespace

TEST_F(X11WindowCaptureE2E, ACoveredWindowGivesItsOwnPixelsScaledToFit) {
    std::unique_ptr<TestClient> covered, cover;
    coveredPair(covered, cover);
    auto image = captureOf(covered->window());
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->isNull());
    // A 600x400 window is fitted into 96x96 with its aspect kept: the scale is 96/600 = 0.16,
    // which gives a height of 400 × 0.16 = 64.
    EXPECT_EQ(image->size(), QSize(96, 64));
    EXPECT_TRUE(allOf(*image, kCovered)) << std::hex << image->pixel(48, 32);

    // A window smaller than the maximum is never enlarged.
    auto small = captureOf(covered->window(), {1000, 1000});
    ASSERT_TRUE(small && !small->isNull());
    EXPECT_EQ(small->size(), QSize(600, 400));

    // The redirection ends with the palette: the screen still shows the cover.
    platform->windowCapture().releaseWindows();
    auto again = captureOf(covered->window());
    ASSERT_TRUE(again && !again->isNull());
    EXPECT_TRUE(allOf(*again, kCovered));
    EXPECT_EQ(desktop->probe().pixel(400, 400).rgb(), 0xff000000u | kCover);
}

TEST_F(X11WindowCaptureCompositedE2E, ACoveredWindowGivesItsOwnPixelsUnderACompositor) {
    std::unique_ptr<TestClient> covered, cover;
    coveredPair(covered, cover);
    auto image = captureOf(covered->window());
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(96, 64));
    EXPECT_TRUE(allOf(*image, kCovered)) << std::hex << image->pixel(48, 32);
}

TEST_F(X11WindowCaptureE2E, GoneAndMinimizedWindowsGiveNoPicture) {
    ClientOptions o;
    o.title = "Short-lived";
    auto gone = openClient(o);
    ASSERT_TRUE(gone);
    const auto goneId = gone->window();
    gone->kill();
    ASSERT_TRUE(waitUntil(
        [&] {
            auto list = desktop->probe().clientList();
            return std::find(list.begin(), list.end(), goneId) == list.end();
        },
        10s));
    // A window that has gone still gets an answer, but the answer is a null image.
    auto image = captureOf(goneId);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isNull());

    o.title = "Minimized";
    auto minimized = openClient(o);
    ASSERT_TRUE(minimized);
    ASSERT_TRUE(
        desktop->xdotool({"windowminimize", "--sync", QString::number(minimized->window())}));
    // xdotool may return before openbox has unmapped the window.
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().isMapped(minimized->window()); }));
    image = captureOf(minimized->window());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isNull());

    o.title = "Huge";
    o.width = 9000;
    o.height = 60;
    o.position = {{0, 0}};
    auto huge = openClient(o);
    ASSERT_TRUE(huge);
    // The window must be wider than kMaxSide for the case to hold. Beyond that size the capture
    // answers a null image.
    ASSERT_GT(huge->clientRect()->width, int(platform::x11::X11WindowCapture::kMaxSide));
    image = captureOf(huge->window());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isNull()) << "wider than any screen: no picture";
    huge.reset();

    EXPECT_TRUE(captureOf(0)->isNull()) << "no window at all";
    EXPECT_TRUE(captureOf(desktop->probe().root())->isNull()) << "the root is no client";

    // The worker is still serving after all that.
    o.title = "Fine";
    o.width = 400;
    o.height = 300;
    o.color = kCover;
    auto fine = openClient(o);
    ASSERT_TRUE(fine);
    image = captureOf(fine->window(), {40, 40});
    ASSERT_TRUE(image && !image->isNull());
    // 400x300 fitted into 40x40 scales by 0.1, giving 40x30.
    EXPECT_EQ(image->size(), QSize(40, 30));
    EXPECT_TRUE(allOf(*image, kCover));
}

TEST_F(X11WindowCaptureE2E, ACaptureStillRunningWhenTheOwnerGoesNeverAnswers) {
    ClientOptions o;
    auto client = openClient(o);
    ASSERT_TRUE(client);
    bool answered = false;
    {
        // The capture object is destroyed while its request is still pending. The 300ms of event
        // processing afterwards shows that the callback never runs once its owner is gone.
        platform::x11::X11WindowCapture capture;
        capture.capture(client->window(), {96, 96}, [&](QImage) { answered = true; });
    }
    pumpFor(300ms);
    EXPECT_FALSE(answered);
}

#pragma once

#include "platform/WindowCapture.h"

#include <QColor>

#include <algorithm>
#include <map>

#include <vector>

namespace kelo::test {

// Records every capture and answers only when the test says so, so that a
// capture can be left running across a hide. `finish` answers with an image of
// the window's colour (from `colors`) at the size fitWithin gives for `sizes`.
class FakeWindowCapture final : public platform::WindowCapture {
public:
    struct Request {
        platform::WindowId window = 0;
        QSize maximum;
        Completion done;
        bool answered = false;
    };

    std::vector<Request> requests;
    int releases = 0;
    // The windows' sizes and colours; a window without a size gives no picture.
    std::map<platform::WindowId, Size> sizes;
    std::map<platform::WindowId, QColor> colors;

    void capture(platform::WindowId window, QSize maximum, Completion done) override {
        requests.push_back({window, maximum, std::move(done)});
    }
    void releaseWindows() override { ++releases; }

    std::size_t pending() const {
        return std::size_t(std::count_if(requests.begin(), requests.end(),
                                         [](const Request& r) { return !r.answered; }));
    }
    int requestsFor(platform::WindowId window) const {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const Request& r) { return r.window == window; }));
    }

    // Answers request `i` with `image` (a null image: no picture).
    void answer(std::size_t i, QImage image) {
        Request& r = requests.at(i);
        if (r.answered)
            return;
        r.answered = true;
        r.done(std::move(image));
    }
    // Answers request `i` as the real capture would for the configured window.
    void finish(std::size_t i) {
        const Request& r = requests.at(i);
        auto size = sizes.find(r.window);
        if (size == sizes.end()) {
            answer(i, {});
            return;
        }
        QImage image(platform::fitWithin(
                         size->second, Size{double(r.maximum.width()), double(r.maximum.height())}),
                     QImage::Format_RGB32);
        auto color = colors.find(r.window);
        image.fill(color == colors.end() ? QColor(Qt::gray) : color->second);
        answer(i, std::move(image));
    }
    void finishAll() {
        for (std::size_t i = 0; i < requests.size(); ++i)
            finish(i);
    }
};

} // namespace kelo::test

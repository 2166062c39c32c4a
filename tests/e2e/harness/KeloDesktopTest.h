#pragma once

#include "DashboardPopover.h"
#include "DesktopTest.h"

#include <gtest/gtest.h>

namespace kelo::e2e {

// A fresh desktop for the built kelo: ended by KELO_E2E_MISSING when kelo is not
// built. A fixture derived from it opens its clients in its own SetUp after this
// one's, then calls startKelo().
class KeloDesktopTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            KELO_E2E_MISSING(QStringLiteral("kelo is not built"));
    }

    // Starts kelo with these options (kelo.app at debug level added to its logging
    // rules, for the launch's lines) and waits until it has launched; when it has
    // run before, starts it again with the same folders and the first options.
    // Fails the test fatally when it does not launch.
    void startKelo(KeloOptions options = {}) {
        if (kelo) {
            ASSERT_TRUE(kelo->start());
        } else {
            QString& rules = options.env[QStringLiteral("QT_LOGGING_RULES")];
            rules = rules.isEmpty() ? QStringLiteral("kelo.app.debug=true")
                                    : rules + QStringLiteral(";kelo.app.debug=true");
            kelo = desktop->startKelo(options);
            ASSERT_TRUE(kelo) << "kelo did not start";
        }
        ASSERT_TRUE(kelo->waitUntilLaunched()) << kelo->stderrText().toStdString();
    }

    // kelo stops before the fixture's own clients and servers go, as it does before
    // the rest of a session at a logout.
    void TearDown() override {
        kelo.reset();
        DesktopTest::TearDown();
    }

    // Waits until kelo has logged `text` at least `times` times: for what only its
    // log shows (the text then comes from kelo's own header of log texts).
    bool logged(const QString& text, int times = 1) {
        return waitUntil([&] { return kelo->stderrText().count(text) >= times; }, 10s);
    }

    std::unique_ptr<KeloApp> kelo;
};

// The same on a desktop with a tray at the top (trayer, holding only Kelo's icon),
// where the dashboard opens from the icon.
class TrayDesktopTest : public KeloDesktopTest {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = KeloDesktopTest::desktopOptions();
        o.tray = true;
        return o;
    }

    // At the desktop's scale: the popover is 380 × 600 points.
    DashboardPopover dashboard() { return DashboardPopover(*desktop, desktopOptions().scale); }
    std::optional<XRect> popover() { return dashboard().find(); }
    std::optional<XRect> openPopover() { return dashboard().open(); }
    QImage popoverImage(const XRect& r) { return dashboard().image(r); }
    // A click at a point of the popover's own (380 × 600).
    bool click(const XRect& r, int x, int y) { return dashboard().click(r, x, y); }
};

} // namespace kelo::e2e

#pragma once

#include "cleaning/CleaningFailureAlert.h"
#include "cleaning/CleaningPanel.h"

#include "platform/Platform.h"
#include "platform/Settings.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelo::cleaning {

// Keyboard cleaning mode: locks the keyboard for a number of seconds behind a
// veil on every screen, counts down once a second, and ends by itself, by the
// veil's "Unlock Now" button or by the emergency chord. Main thread only.
class CleaningModeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the one controller")
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    // Whole seconds, which the view reads as plain numbers: QML's tools know no
    // 64-bit integer type.
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(double total READ total NOTIFY totalChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString emergencyHint READ emergencyHint CONSTANT)
public:
    using PanelFactory = std::function<std::unique_ptr<CleaningPanel>(CleaningModeController&)>;
    // Shows an alert modally; answers the index of the chosen button, -1 for none.
    using AlertPresenter = std::function<int(const CleaningFailureAlert&)>;
    // Opens a settings link; false when nothing opened.
    using UrlOpener = std::function<bool(const QUrl&)>;

    struct Services {
        PanelFactory panels;  // empty: the QML veil windows
        AlertPresenter alert; // empty: a modal message box
        UrlOpener openUrl;    // empty: QDesktopServices
    };

    explicit CleaningModeController(platform::Platform& platform, Services services = {},
                                    QObject* parent = nullptr);
    ~CleaningModeController() override;

    // The instance the program uses, made on first use with the current platform.
    static CleaningModeController& shared();
    // The controller whose lock is running (or being taken), else null.
    static CleaningModeController* active();

    // The stored `cleaningDuration` in seconds as a lock should use it: 60 when
    // absent, and never below 15 or above 300, whatever the file says.
    static qint64 lockDuration(const Settings& settings);

    // Locks the keyboard for `duration` seconds (any value: one of 0 or less ends
    // at the first tick). Nothing while a lock runs or is being taken; an alert
    // when the keyboard cannot be locked.
    void start(qint64 duration);
    // Ends the lock; nothing when none runs.
    Q_INVOKABLE void stop();
    static void stopShared();
    // One step of the countdown.
    void tick();

    bool isActive() const { return isActive_; }
    qint64 remaining() const { return remaining_; }
    qint64 total() const { return total_; }
    // The part of the lock still to run, 1.0 at its start down to 0.0.
    double progress() const;
    // The veils' reminder of the chord, in the keys this keyboard has.
    QString emergencyHint() const { return kEmergencyHint; }
    // The veils shown now, one per screen.
    std::size_t panelCount() const { return panels_.size(); }

    static inline const QString kEmergencyHint = QStringLiteral("Emergency unlock: Alt+Super+Esc");
    // No desktop settings page grants keyboard access on X11: the alert has no
    // settings button, and this link opens nothing.
    static inline const QString kAccessibilitySettingsLink = QString();

    static constexpr platform::Millis kTickInterval{1000};
    static constexpr platform::Millis kFadeIn{250};
    static constexpr platform::Millis kFadeOut{300};
    // How long a keyboard someone else holds is waited for, and how often asked.
    static constexpr platform::Millis kRetryWindow{1000};
    static constexpr platform::Millis kRetryInterval{100};
    // The lock frees the keyboard by itself this long after the countdown's end.
    static constexpr platform::Millis kDeadlineGrace{5000};
    static constexpr qint64 kDefaultDuration = 60;
    static constexpr qint64 kMinDuration = 15;
    static constexpr qint64 kMaxDuration = 300;

signals:
    void isActiveChanged();
    void remainingChanged();
    void totalChanged();
    void progressChanged();
    // Every append to the shown veils, and their removal.
    void panelsChanged();

private:
    void attemptLock();
    void didLock();
    void lockFailed(CleaningFailureAlert::Kind kind);
    void showFailureAlert(CleaningFailureAlert::Kind kind);
    void showPanels();
    void hidePanels();
    void setActive(bool on);
    void setRemaining(qint64 value, bool always);
    void setTotal(qint64 value);
    platform::Millis deadlineFor(qint64 duration) const;

    platform::Platform& platform_;
    Services services_;
    bool isActive_ = false;
    qint64 remaining_ = 0;
    qint64 total_ = 60;
    qint64 pendingDuration_ = 0;
    bool locking_ = false; // between the first lock attempt and its answer
    std::chrono::steady_clock::time_point lockingSince_;
    std::unique_ptr<platform::Timer> retryTimer_;
    std::unique_ptr<platform::Timer> countdownTimer_;
    std::vector<std::unique_ptr<CleaningPanel>> panels_;
    // Veils fading out, each batch released when its fade has run.
    struct Fading {
        std::vector<std::unique_ptr<CleaningPanel>> panels;
        std::unique_ptr<platform::Timer> timer;
    };
    std::vector<std::unique_ptr<Fading>> fading_;
};

} // namespace kelo::cleaning

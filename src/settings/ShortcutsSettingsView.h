#pragma once

#include "app/ShortcutStore.h"

#include "platform/InputMonitor.h"
#include "platform/KeyboardLayout.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::settings {

// The Shortcuts pane: the fifteen actions with their combinations, the key
// recorder, reset per row and restore all. It edits the combinations only
// through the ShortcutStore, whose saves rebuild the hotkeys' bindings at once.
//
// While a row records, the pane watches the keyboard through its own listen-only
// monitor (a combination the window manager has grabbed never reaches a window,
// yet it must be seen to be refused), takes only keys typed while the settings
// window is the active one, and holds Kelo's own hotkeys back. Main thread only.
class ShortcutsSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes its panes")
    Q_PROPERTY(QVariantList globalRows READ globalRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList snapRows READ snapRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList resizeStepRows READ resizeStepRows NOTIFY rowsChanged)
    Q_PROPERTY(int recording READ recordingIndex NOTIFY recordingChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    using Action = app::HotkeyAction;

    struct Hooks {
        // A fresh keyboard monitor; null or one that will not start: the row shows
        // that it records, but no key reaches it.
        std::function<std::unique_ptr<platform::InputMonitor>()> makeMonitor;
        // Whether a key typed now goes to the settings window.
        std::function<bool()> windowActive;
        // Who else holds a combination (the window manager by its name); none when
        // it is free.
        std::function<std::optional<QString>(const app::KeyCombo&)> holder;
        // Holds Kelo's hotkeys back (true) or lets them act again (false).
        std::function<void(bool)> suspendHotkeys;
        // Who holds a bound combination, as Kelo's hotkeys last found it (no probe);
        // none when it is Kelo's.
        std::function<std::optional<QString>(const app::KeyCombo&)> heldBy;
        // The keyboard's layout, which names the keys of every text; none: the
        // platform's.
        platform::KeyboardLayout* keyboardLayout = nullptr;
    };

    static const QString& modifierNotice();
    // "Ctrl+Alt+Super+← is already used by “Left Half”."
    static QString conflictNotice(const app::KeyCombo& combo, const QString& holder,
                                  const platform::KeyboardLayout* layout = nullptr);
    // The hotkeys act again this long after a recording ends: the recorded key's
    // own press may still be on its way to them.
    static constexpr std::chrono::milliseconds kHotkeyResumeDelay{300};

    ShortcutsSettingsView(app::ShortcutStore& store, platform::Scheduler& scheduler, Hooks hooks,
                          QObject* parent = nullptr);
    ~ShortcutsSettingsView() override;

    static const std::vector<Action>& globalActions();
    static const std::vector<Action>& snapActions();
    static const std::vector<Action>& resizeStepActions();

    // One map per row: action (its index), title, keys (the label), isDefault, and
    // heldBy: the recorder's notice for a combination another program holds, else empty.
    QVariantList globalRows() const { return rows(globalActions()); }
    QVariantList snapRows() const { return rows(snapActions()); }
    QVariantList resizeStepRows() const { return rows(resizeStepActions()); }

    std::optional<Action> recording() const { return recording_; }
    int recordingIndex() const { return recording_ ? int(*recording_) : -1; }
    QString notice() const { return notice_; }
    bool hasMonitor() const { return monitor_ != nullptr; }
    // Recording, or just finished: the window then keeps typed keys to itself.
    bool holdsKeys() const {
        return recording_.has_value() || (resumeTimer_ && resumeTimer_->isActive());
    }

    Q_INVOKABLE void toggleRecording(int action);
    void startRecording(Action action);
    Q_INVOKABLE void stopRecording();
    void handleRecordedKey(const platform::KeyEvent& event);
    Q_INVOKABLE void resetToDefault(int action);
    Q_INVOKABLE void restoreDefaults();
    // The settings window lost the keyboard: keys typed elsewhere are not recorded,
    // and Kelo's own combinations act again.
    void windowDeactivated();

signals:
    void rowsChanged();
    void recordingChanged();
    void noticeChanged();

private:
    QVariantList rows(const std::vector<Action>& actions) const;
    // The combination's text in the keyboard's layout of the moment.
    QString keyText(const app::KeyCombo& combo) const;
    const platform::KeyboardLayout* layout() const;
    void setNotice(const QString& text);
    void setRecording(std::optional<Action> action);
    // Who holds `combo` besides `action`: another action's title or another program.
    std::optional<QString> takenBy(const app::KeyCombo& combo, Action action) const;
    void suspendHotkeys();
    void resumeHotkeysSoon();

    app::ShortcutStore& store_;
    platform::Scheduler& scheduler_;
    Hooks hooks_;
    std::optional<Action> recording_;
    std::unique_ptr<platform::InputMonitor> monitor_;
    QString notice_;
    bool hotkeysHeld_ = false;
    std::unique_ptr<platform::Timer> resumeTimer_;
};

} // namespace kelo::settings

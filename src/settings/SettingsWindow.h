#pragma once

#include "settings/AboutSettingsView.h"
#include "settings/ClipboardSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/ShortcutsSettingsView.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace kelo::settings {

// The one "Kelo Settings" window: 560 × 520, titled and closable, neither
// minimisable nor resizable, with the tabs General, Shortcuts, Clipboard and
// About. Made on the first request and kept until exit; closing only hides it,
// so its tab and its panes' state stay as the user left them. It is centred on
// the screen when made.
class SettingsWindow : public QQuickWindow {
    Q_OBJECT
public:
    static constexpr QSize kContentSize{560, 520};
    static inline const QString kTitle = QStringLiteral("Kelo Settings");

    // The panes' logic, owned by the window.
    struct Panes {
        std::unique_ptr<GeneralSettingsView> general;
        std::unique_ptr<ShortcutsSettingsView> shortcuts;
        std::unique_ptr<ClipboardSettingsView> clipboard;
        std::unique_ptr<AboutSettingsView> about;
    };

    SettingsWindow(QQmlEngine& engine, Panes panes);
    ~SettingsWindow() override;

    GeneralSettingsView& general() { return *panes_.general; }
    ShortcutsSettingsView& shortcuts() { return *panes_.shortcuts; }
    ClipboardSettingsView& clipboard() { return *panes_.clipboard; }
    QQuickItem* rootView() const { return root_; }

protected:
    bool event(QEvent* event) override;

private:
    void centre();

    Panes panes_;
    QQuickItem* root_ = nullptr;
};

} // namespace kelo::settings

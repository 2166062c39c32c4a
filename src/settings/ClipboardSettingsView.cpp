/*
 * Exposes the clipboard settings to QML. Enabled and limit read and write the shared Settings
 * directly, and the Settings changed signal becomes per-property notifications. confirmClear and
 * clearFailed are local state that drive the clear-history confirmation and its error.
 */
#include "settings/ClipboardSettingsView.h"

#include "platform/SettingKeys.h"
#include "settings/SettingsLog.h"

namespace kelo::settings {

namespace keys = settingkeys;

ClipboardSettingsView::ClipboardSettingsView(Settings& settings, ClearHistory clear,
                                             QObject* parent)
    : QObject(parent), settings_(settings), clear_(std::move(clear)) {
    // Every setting change arrives here, and only these two keys notify QML, so the setters need
    // not emit anything.
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (key == keys::clipboardEnabled.key())
            emit enabledChanged();
        else if (key == keys::clipboardLimit.key())
            emit limitChanged();
    });
}

bool ClipboardSettingsView::enabled() const {
    return readFlag(settings_, keys::clipboardEnabled);
}

void ClipboardSettingsView::setEnabled(bool on) {
    settings_.setValue(keys::clipboardEnabled.key(), on);
}

double ClipboardSettingsView::limit() const {
    return double(readInteger(settings_, keys::clipboardLimit));
}

void ClipboardSettingsView::setLimit(double entries) {
    settings_.setValue(keys::clipboardLimit.key(), limitedValue(keys::clipboardLimit, entries));
}

QString ClipboardSettingsView::limitText() const {
    return QStringLiteral("%1 items").arg(readInteger(settings_, keys::clipboardLimit));
}

void ClipboardSettingsView::setConfirmClear(bool shown) {
    if (shown == confirmClear_)
        return;
    confirmClear_ = shown;
    emit confirmClearChanged();
}

void ClipboardSettingsView::clearHistory() {
    // The confirmation closes whether or not the clear works.
    setConfirmClear(false);
    // A missing callback counts as a failure.
    const bool ok = clear_ && clear_();
    if (!ok)
        qCWarning(lcSettings) << "the clipboard history was not cleared";
    // The signal fires only when the flag flips, so repeated failures emit once.
    if (clearFailed_ != !ok) {
        clearFailed_ = !ok;
        emit clearFailedChanged();
    }
}

} // namespace kelo::settings

#pragma once

#include "platform/Settings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kelo::settings {

// The Clipboard pane: recording on or off, the most unpinned entries kept, and
// clearing the history after a confirmation. Main thread only.
class ClipboardSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes its panes")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(double limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QString limitText READ limitText NOTIFY limitChanged)
    Q_PROPERTY(bool confirmClear READ confirmClear WRITE setConfirmClear NOTIFY confirmClearChanged)
    Q_PROPERTY(bool clearFailed READ clearFailed NOTIFY clearFailedChanged)
public:
    // Deletes every unpinned entry of the history; false when the store could
    // not (the history is then unchanged).
    using ClearHistory = std::function<bool()>;

    ClipboardSettingsView(Settings& settings, ClearHistory clear, QObject* parent = nullptr);

    bool enabled() const;
    void setEnabled(bool on);
    double limit() const;
    void setLimit(double entries);
    QString limitText() const;

    bool confirmClear() const { return confirmClear_; }
    void setConfirmClear(bool shown);
    bool clearFailed() const { return clearFailed_; }

    // The confirmation's "Clear History".
    Q_INVOKABLE void clearHistory();

signals:
    void enabledChanged();
    void limitChanged();
    void confirmClearChanged();
    void clearFailedChanged();

private:
    Settings& settings_;
    ClearHistory clear_;
    bool confirmClear_ = false;
    bool clearFailed_ = false;
};

} // namespace kelo::settings

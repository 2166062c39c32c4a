#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kelo::settings {

// The About pane's version line.
class AboutSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes its panes")
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    using QObject::QObject;

    // "Version 0.1.0 (1)" from the build's version and build number.
    QString versionText() const;
    // The line for these values; a missing value, or one that is not text, is
    // "1.0" for the version and "1" for the build number.
    static QString versionText(const QVariant& version, const QVariant& build);
};

} // namespace kelo::settings

/*
 * Builds the About pane's version line from the build's version and build-number macros, with
 * defaults when a macro is absent or blank.
 */
#include "settings/AboutSettingsView.h"

namespace kelo::settings {

namespace {
QString textOr(const QVariant& v, const char* fallback) {
    // A value that is not a string, or that is only whitespace, takes the fallback:
    // textOr(QVariant(2), "1") gives "1".
    if (v.typeId() != QMetaType::QString || v.toString().trimmed().isEmpty())
        return QString::fromLatin1(fallback);
    return v.toString().trimmed();
}
} // namespace

QString AboutSettingsView::versionText(const QVariant& version, const QVariant& build) {
    return QStringLiteral("Version %1 (%2)").arg(textOr(version, "1.0"), textOr(build, "1"));
}

QString AboutSettingsView::versionText() const {
#ifdef KELO_VERSION_STRING
    const QVariant version = QStringLiteral(KELO_VERSION_STRING);
#else
    const QVariant version;
#endif
#ifdef KELO_BUILD_NUMBER
    const QVariant build = QStringLiteral(KELO_BUILD_NUMBER);
#else
    const QVariant build;
#endif
    return versionText(version, build);
}

} // namespace kelo::settings

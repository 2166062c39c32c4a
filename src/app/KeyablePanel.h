#pragma once

#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace kelo::app {

// A floating panel that takes typing: a frameless tool window kept above the
// other windows, on every desktop, out of the taskbar and the pager. Its content
// is one QML item; the panel takes the item's implicit size.
class KeyablePanel : public QQuickWindow {
    Q_OBJECT
public:
    explicit KeyablePanel(QWindow* parent = nullptr);
    ~KeyablePanel() override;

    // Makes the QML component at `url` in a context of `engine` and puts it in
    // the panel. False (with the errors logged) when the component fails.
    bool setContent(QQmlEngine& engine, const QUrl& url, const QVariantMap& initialProperties = {});
    QQuickItem* contentRoot() const { return root_; }
    // The panel's size from its content's implicit size, measured after the
    // content's positioners are polished: before that a card's rows have no
    // size yet, and its first frame would show at the wrong size.
    QSize fittingSize() const;

    // Without a compositing manager transparent pixels draw black, so the panel
    // then fills its background with the palette's window colour.
    void setTranslucent(bool translucent);

    static Qt::WindowFlags panelFlags();

    // Asks the desktop to keep a mapped panel (by its native id) out of the
    // taskbar and the pager and on every desktop. Installed once at start;
    // without one (tests) panels get only what Qt sets.
    using DesktopHints = std::function<bool(WId)>;
    static void setDesktopHints(DesktopHints hints);

protected:
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void detachPasteChecks(QQuickItem* root);

    QQuickItem* root_ = nullptr;
    bool hinted_ = false;
};

} // namespace kelo::app

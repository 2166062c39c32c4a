#include "cleaning/CleaningFailureAlert.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace kelo::cleaning {

CleaningFailureAlert CleaningFailureAlert::make(Kind kind, const QString& problem) {
    CleaningFailureAlert a;
    a.kind = kind;
    switch (kind) {
    case Kind::accessibility:
        a.message = QStringLiteral("Desktop Support Missing");
        a.informativeText =
            QStringLiteral("Cleaning mode needs to hold the keyboard to block key presses.\n\n") +
            (problem.isEmpty() ? QStringLiteral("This desktop does not let Kelo hold the keyboard.")
                               : problem);
        a.buttons = {QStringLiteral("OK")};
        break;
    case Kind::tapRefused:
        a.message = QStringLiteral("Couldn't Lock the Keyboard");
        a.informativeText = QStringLiteral(
            "The X server refused Kelo the keyboard (another program may be holding it), so "
            "cleaning mode was not started.");
        a.buttons = {QStringLiteral("OK")};
        break;
    }
    return a;
}

namespace {
// A message box is as wide as its short main text and wraps the explanation
// under it into a narrow column, which leaves the window manager too little room
// for the title ("Couldn't L… Keyboard"). Each paragraph of the explanation gets
// a line of its own up to a readable width instead.
void fitInformativeText(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    constexpr int kReadableWidth = 460;
    int widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    label->setMinimumWidth(std::min(widest, kReadableWidth));
}
} // namespace

int runFailureAlertBox(const CleaningFailureAlert& alert) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    // The title bar names the alert too, since X11 alerts are ordinary windows.
    box.setWindowTitle(alert.message);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    fitInformativeText(box, alert.informativeText);
    std::vector<QAbstractButton*> buttons;
    for (const QString& label : alert.buttons) {
        auto role = buttons.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(label, role));
    }
    if (!buttons.empty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    return -1;
}

} // namespace kelo::cleaning

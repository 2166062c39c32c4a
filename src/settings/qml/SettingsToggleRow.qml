import QtQuick
import QtQuick.Controls.Fusion

// A row whose control is an on/off switch.
SettingsRow {
    id: row
    property bool checked: false
    signal toggled(bool on)

    Switch {
        id: toggle
        objectName: row.objectName + "-switch"
        focusPolicy: Qt.NoFocus
        // The switch has no text of its own: a screen reader names it by its row.
        Accessible.name: row.label
        checked: row.checked
        onToggled: {
            row.toggled(checked)
            // The setting may refuse (launch at login): show what it holds now.
            checked = Qt.binding(() => row.checked)
        }
    }
}

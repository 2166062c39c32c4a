import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// A footnote row inside a section, in the small secondary text.
Item {
    id: note
    property string text: ""
    property color color: PanelColors.secondaryLabel
    Layout.fillWidth: true
    implicitHeight: label.implicitHeight + 14
    Text {
        id: label
        x: 12
        y: 6
        width: note.width - 24
        text: note.text
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: note.color
    }
}

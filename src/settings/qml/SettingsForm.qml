import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// A pane in the grouped style: its sections one under the other, scrolled when
// they do not fit.
Flickable {
    id: form
    default property alias sections: column.data
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: form.contentHeight > form.height
                                            ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    ColumnLayout {
        id: column
        x: 20
        y: 16
        width: form.width - 40
        spacing: 18
    }
}

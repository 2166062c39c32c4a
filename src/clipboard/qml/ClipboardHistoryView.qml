import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelo.Ui
import Kelo.Clipboard

// The clipboard history: a search field over at most 60 entries, newest first
// with the pinned ones on top, and a footer with key hints and "Clear…". It
// draws the service's state; Return, Escape and the arrows are handled before
// the field sees them, and a click on a row asks for that entry to be pasted.
Item {
    id: root
    required property ClipboardService service
    required property ClipboardHistoryModel history
    property bool translucent: true
    signal picked(int row)

    readonly property int selected: service ? service.selectedIndex : 0
    // While the row menu or the clear confirmation is open, every key is theirs:
    // Escape closes only them, Return answers them.
    readonly property bool popupOpen: rowMenu.opened || confirm.opened

    // Whatever closed a popup, typing goes to the search field again.
    function focusSearchField() {
        field.input.forceActiveFocus()
        field.focused = true
    }

    // The window is the card, with room for the card's shadow around it when
    // see-through (none without a compositing manager).
    implicitWidth: card.width + 2 * card.shadowMargin
    implicitHeight: card.height + 2 * card.shadowMargin

    Connections {
        target: root.service
        function onFocusSearchChanged() {
            if (!root.service.focusSearch)
                return
            root.focusSearchField()
            root.service.focusSearch = false
        }
        function onSelectedIndexChanged() { root.revealSelected() }
    }

    // Scrolls as little as brings the selected row wholly into view, eased out.
    // The list knows the real place only of rows it has laid out: one it has
    // not (a wrap from the first row to the last) it would place by the heights
    // of the rows it has, wrongly once they differ (an image, a two-line text),
    // so the list goes straight there and lays it out in place. A scroll that
    // ends with the row still not wholly in view is finished at once.
    function revealSelected() {
        const i = root.selected
        if (i < 0 || i >= list.count)
            return
        scroll.stop()
        const row = list.itemAtIndex(i)
        if (!row) {
            list.positionViewAtIndex(i, ListView.Contain)
            return
        }
        const to = root.revealingY(row)
        if (to === list.contentY)
            return
        scroll.to = to
        scroll.restart()
    }
    // The nearest contentY that shows `row` whole.
    function revealingY(row) {
        if (row.y < list.contentY)
            return row.y
        if (row.y + row.height > list.contentY + list.height)
            return row.y + row.height - list.height
        return list.contentY
    }

    // The rows change in place as the query does (only those that come or go);
    // the matches always show from the first one, wherever the list was.
    Connections {
        target: root.service
        function onSearchTextChanged() { list.positionViewAtBeginning() }
    }

    PanelCard {
        id: card
        anchors.centerIn: parent
        width: 520
        height: column.implicitHeight + 32
        shadow: root.translucent

        Column {
            id: column
            x: 16
            y: 16
            width: 520 - 32
            spacing: 12

            PanelSearchField {
                id: field
                objectName: "searchField"
                width: parent.width
                iconSource: Qt.resolvedUrl("icons/doc.on.clipboard.svg")
                placeholder: "Search clipboard history…"
                text: root.service ? root.service.searchText : ""
                onTextChanged: if (root.service && root.service.searchText !== text) root.service.searchText = text
            }

            NumberAnimation {
                id: scroll
                target: list
                property: "contentY"
                duration: 150
                easing.type: Easing.OutCubic
                onFinished: {
                    const row = list.itemAtIndex(root.selected)
                    if (row)
                        list.contentY = root.revealingY(row)
                    else if (root.selected >= 0 && root.selected < list.count)
                        list.positionViewAtIndex(root.selected, ListView.Contain)
                }
            }

            ListView {
                id: list
                objectName: "historyList"
                Accessible.role: Accessible.List
                Accessible.name: "Clipboard history"
                width: parent.width
                height: 380
                clip: true
                spacing: 4
                model: root.history
                boundsBehavior: Flickable.StopAtBounds
                // Delegates are not reused: a reused one keeps the height of the row it
                // showed for a frame, so a two-line row's delegate taken by a one-line
                // row moved the rows below it, the selected one out of view.
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    objectName: "emptyState"
                    visible: list.count === 0
                    width: list.width
                    topPadding: 60
                    bottomPadding: 60
                    spacing: 8
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: Qt.resolvedUrl("icons/clipboard.svg")
                        sourceSize.width: 28
                        sourceSize.height: 28
                    }
                    Text {
                        objectName: "emptyText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.service && !root.service.recordingEnabled
                              ? "Clipboard history is off" : "Nothing copied yet"
                        font.pixelSize: 13
                        color: PanelColors.secondaryLabel
                    }
                }

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property ClipboardItem item
                    required property string kind
                    required property string previewText
                    required property string timeText
                    required property string thumbnail
                    readonly property bool pinned: row.item ? row.item.isPinned : false
                    // What the row takes from the view, in one place: Qt 6.4's linter
                    // does not find the file's ids from inside a delegate (the engine
                    // does), so these lines are left out of its check.
                    // qmllint disable unqualified
                    readonly property bool isSelected: row.index === root.selected
                    function openMenu() {
                        rowMenu.target = row.item
                        rowMenu.popup()
                    }
                    function paste() { root.picked(row.index) }
                    function togglePin() { root.service.togglePin(row.item) }
                    // qmllint enable unqualified

                    objectName: "row"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.previewText
                    Accessible.selected: row.isSelected
                    width: ListView.view.width
                    height: content.implicitHeight + 16
                    radius: 11
                    color: row.isSelected ? PanelColors.selectionFill : "transparent"
                    border.width: row.isSelected ? 1.5 : 0
                    border.color: PanelColors.selectionStroke

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton)
                                row.openMenu()
                            else
                                row.paste()
                        }
                    }

                    Item {
                        id: content
                        x: 11
                        width: parent.width - 22
                        implicitHeight: Math.max(28, texts.implicitHeight)
                        anchors.verticalCenter: parent.verticalCenter

                        Rectangle {
                            id: kindIcon
                            width: 28
                            height: 28
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 7
                            color: PanelColors.fieldFill
                            Image {
                                anchors.centerIn: parent
                                source: Qt.resolvedUrl("icons/"
                                        + (row.kind === "image" ? "photo" : row.kind === "file" ? "doc" : "text.alignleft")
                                        + ".svg")
                                sourceSize.width: 14
                                sourceSize.height: 14
                            }
                        }

                        Column {
                            id: texts
                            anchors.left: kindIcon.right
                            anchors.leftMargin: 11
                            anchors.right: trailing.left
                            anchors.rightMargin: 11
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Image {
                                id: thumb
                                objectName: "thumbnail"
                                visible: row.thumbnail.length > 0 && status === Image.Ready
                                source: row.thumbnail
                                cache: false
                                fillMode: Image.PreserveAspectFit
                                height: Math.min(44, implicitHeight)
                                width: Math.min(texts.width,
                                                implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0)
                            }
                            Text {
                                objectName: "preview"
                                visible: !thumb.visible
                                width: texts.width
                                text: row.previewText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                color: PanelColors.label
                            }
                            Row {
                                spacing: 6
                                Text {
                                    visible: text.length > 0
                                    text: row.item ? row.item.sourceAppName : ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: 10
                                    color: PanelColors.tertiaryLabel
                                }
                                Text {
                                    text: row.timeText
                                    font.pixelSize: 10
                                    color: PanelColors.tertiaryLabel
                                }
                            }
                        }

                        Row {
                            id: trailing
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 11
                            Image {
                                objectName: "pinButton"
                                anchors.verticalCenter: parent.verticalCenter
                                source: Qt.resolvedUrl("icons/" + (row.pinned ? "pin.fill" : "pin") + ".svg")
                                sourceSize.width: 12
                                sourceSize.height: 12
                                ToolTip.visible: pinArea.containsMouse
                                ToolTip.text: row.pinned ? "Unpin" : "Pin"
                                MouseArea {
                                    id: pinArea
                                    anchors.fill: parent
                                    anchors.margins: -6
                                    hoverEnabled: true
                                    onClicked: row.togglePin()
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: row.isSelected
                                text: "↩"
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: PanelColors.secondaryLabel
                            }
                        }
                    }
                }
            }

            RowLayout {
                x: 4
                width: parent.width - 8
                spacing: 14
                KeyHint { key: "↑↓"; label: "Navigate" }
                KeyHint { key: "↩"; label: "Paste" }
                KeyHint { key: "esc"; label: "Close" }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "clearButton"
                    text: "Clear…"
                    font.pixelSize: 10
                    color: PanelColors.secondaryLabel
                    ToolTip.visible: clearArea.containsMouse
                    ToolTip.text: "Clear history (keeps pinned items)"
                    MouseArea {
                        id: clearArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: confirm.open()
                    }
                }
            }
        }
    }

    // One menu for every row, so a row costs only what it draws.
    Menu {
        id: rowMenu
        objectName: "rowMenu"
        property ClipboardItem target
        MenuItem {
            text: rowMenu.target && rowMenu.target.isPinned ? "Unpin" : "Pin"
            onTriggered: root.service.togglePin(rowMenu.target)
        }
        MenuItem {
            text: "Copy"
            onTriggered: root.service.copyToPasteboard(rowMenu.target)
        }
        MenuSeparator {}
        MenuItem {
            text: "Delete"
            palette.windowText: "#d0312d"
            onTriggered: root.service.deleteItem(rowMenu.target)
        }
        onClosed: {
            target = null
            root.focusSearchField()
        }
    }

    // Cancel is the default button: Return never deletes the history. The buttons'
    // roles are named through Dialog, which holds the same roles as DialogButtonBox
    // and whose type description (unlike DialogButtonBox's in Qt 6.4) lists them.
    Dialog {
        id: confirm
        objectName: "confirmClear"
        anchors.centerIn: parent
        modal: true
        focus: true
        title: "Clear clipboard history?"
        Label {
            id: confirmText
            text: "Pinned items are kept."
            focus: true
            Keys.onReturnPressed: cancelButton.clicked()
            Keys.onEnterPressed: cancelButton.clicked()
        }
        footer: DialogButtonBox {
            Button {
                objectName: "clearHistoryButton"
                text: "Clear History"
                DialogButtonBox.buttonRole: Dialog.DestructiveRole
                onClicked: {
                    root.service.clearHistory()
                    confirm.close()
                }
            }
            Button {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                highlighted: true
                DialogButtonBox.buttonRole: Dialog.RejectRole
                onClicked: confirm.close()
            }
        }
        onOpened: confirmText.forceActiveFocus()
        onClosed: root.focusSearchField()
    }
}

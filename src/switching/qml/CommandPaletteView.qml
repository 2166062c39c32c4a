import QtQuick
import Kelo.Ui
import Kelo.Switching

// The command palette: a search field over the windows grouped by app, and a
// footer of key hints, on a card in the middle of a larger transparent panel.
// The selected group with several windows opens into a header and one row per
// window with a small live picture. It only draws the palette's state; Return,
// Escape and the arrows are handled before the field sees them.
Item {
    id: root
    required property CommandPaletteState paletteState
    required property WindowThumbnails thumbnails
    property bool translucent: true
    signal windowClicked(int group, int row)
    signal groupClicked(int group)

    readonly property var groups: paletteState ? paletteState.visibleGroups : []
    readonly property string listing: paletteState ? String(paletteState.listing) : "0"
    readonly property string generation: thumbnails ? String(thumbnails.generation) : "0"

    // The window is the card, with room for the card's shadow around it when
    // see-through (none without a compositing manager).
    implicitWidth: card.width + 2 * card.shadowMargin
    implicitHeight: card.height + 2 * card.shadowMargin

    Connections {
        target: root.paletteState
        function onFocusSearchChanged() {
            if (!root.paletteState.focusSearch)
                return
            field.input.forceActiveFocus()
            field.focused = true
            root.paletteState.focusSearch = false
            // Each opening starts at the top, whatever the wheel left last time.
            flick.contentY = 0
            root.revealSoon()
        }
    }

    // revealSelection() once the rows of this turn exist; asked several times in
    // one turn, it runs once.
    function revealSoon() {
        // Qt 6.4's linter takes Qt.callLater for a property (6.5 knows it is a
        // method): the line is left out of its type check.
        Qt.callLater(root.revealSelection) // qmllint disable type
    }

    // Scrolls as little as brings the selected row into view (with its group's
    // header when it is the group's first window). Called once the rows of this
    // turn exist; their columns are laid out first, since they only place their
    // children just before the next frame.
    function revealSelection() {
        for (let i = 0; i < list.children.length; ++i) {
            const section = list.children[i]
            if (!section.forceLayout)
                continue
            let first = true
            for (let j = 0; j < section.children.length; ++j) {
                const row = section.children[j]
                if (row.objectName !== "windowRow" && row.objectName !== "groupRow")
                    continue
                if (!row.visible)
                    continue
                if (row.selected) {
                    section.forceLayout()
                    list.forceLayout()
                    const from = first && row.objectName === "windowRow"
                               ? section.y : section.y + row.y
                    reveal(list.y + from, list.y + section.y + row.y + row.height)
                    return
                }
                if (row.objectName === "windowRow")
                    first = false
            }
        }
    }
    function reveal(top, bottom) {
        const room = flick.height
        let y = flick.contentY
        if (bottom - y > room)
            y = bottom - room + 2
        if (top < y)
            y = top - 2
        flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - room))
    }

    PanelCard {
        id: card
        anchors.centerIn: parent
        width: 620
        height: 460
        shadow: root.translucent

        PanelSearchField {
            id: field
            objectName: "searchField"
            x: 18
            y: 18
            width: 620 - 36
            icon: "sparkle.magnifyingglass"
            placeholder: "Search windows…"
            text: root.paletteState ? root.paletteState.searchText : ""
            onTextChanged: if (root.paletteState && root.paletteState.searchText !== text) root.paletteState.searchText = text
        }

        Item {
            id: area
            x: 18
            y: field.y + field.height + 10
            width: 620 - 36
            height: footer.y - 10 - y

            Column {
                anchors.centerIn: parent
                visible: root.groups.length === 0
                spacing: 8
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: Qt.resolvedUrl("icons/magnifyingglass.large.svg")
                    sourceSize.width: 26
                    sourceSize.height: 26
                    opacity: 0.5
                }
                Text {
                    objectName: "emptyText"
                    text: "No matching windows"
                    font.pixelSize: 13
                    color: PanelColors.secondaryLabel
                }
            }

            Flickable {
                id: flick
                objectName: "paletteList"
                anchors.fill: parent
                visible: root.groups.length > 0
                clip: true
                contentWidth: width
                contentHeight: list.height + 4
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: list
                    x: 2
                    y: 2
                    width: parent.width - 4
                    spacing: 3

                    Repeater {
                        model: root.groups
                        Column {
                            id: section
                            required property var modelData
                            required property int index
                            // What the group takes from the view, in one place: Qt 6.4's
                            // linter does not find the file's ids from inside a delegate
                            // (the engine does), so these lines are left out of its check.
                            // qmllint disable unqualified
                            readonly property real rowWidth: list.width
                            readonly property string listing: root.listing
                            readonly property string generation: root.generation
                            readonly property WindowThumbnails thumbnails: root.thumbnails
                            function revealSoon() { root.revealSoon() }
                            function windowClicked(row) { root.windowClicked(section.index, row) }
                            function groupClicked() { root.groupClicked(section.index) }
                            // qmllint enable unqualified
                            width: section.rowWidth
                            spacing: 3

                            // Header of an opened group.
                            Row {
                                visible: section.modelData.expanded
                                leftPadding: 11
                                rightPadding: 11
                                topPadding: 6
                                bottomPadding: 2
                                spacing: 10
                                height: visible ? implicitHeight : 0
                                Image {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: section.modelData.hasIcon
                                    width: 22
                                    height: 22
                                    sourceSize.width: 44
                                    sourceSize.height: 44
                                    source: visible ? "image://palette/group/" + section.listing + "/" + section.modelData.id : ""
                                    fillMode: Image.PreserveAspectFit
                                    smooth: true
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: section.modelData.appName
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: PanelColors.label
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: section.modelData.count + " windows"
                                    font.pixelSize: 12
                                    color: PanelColors.secondaryLabel
                                }
                            }

                            // One row per window of an opened group.
                            Repeater {
                                model: section.modelData.expanded ? section.modelData.windows : []
                                PaletteRow {
                                    id: windowRow
                                    required property var modelData
                                    required property int index
                                    objectName: "windowRow"
                                    // The group's, from inside the rows' delegate: Qt 6.4's
                                    // linter does not find the file's ids here (the engine
                                    // does), so these lines are left out of its check.
                                    // qmllint disable unqualified
                                    width: section.rowWidth
                                    listing: section.listing
                                    generation: section.generation
                                    thumbnails: section.thumbnails
                                    onClicked: section.windowClicked(windowRow.index)
                                    onRevealAsked: section.revealSoon()
                                    // qmllint enable unqualified
                                    title: windowRow.modelData.title
                                    selected: windowRow.modelData.selected
                                    windowID: windowRow.modelData.windowID
                                    showThumbnail: true
                                    iconSource: windowRow.modelData.hasIcon ? "image://palette/window/" + windowRow.listing + "/" + windowRow.modelData.windowID : ""
                                }
                            }

                            // The whole group as one row.
                            PaletteRow {
                                objectName: "groupRow"
                                visible: !section.modelData.expanded
                                height: visible ? implicitHeight : 0
                                width: section.rowWidth
                                listing: section.listing
                                title: section.modelData.appName
                                subtitle: section.modelData.subtitle
                                selected: section.modelData.selected
                                iconSource: section.modelData.hasIcon ? "image://palette/group/" + section.listing + "/" + section.modelData.id : ""
                                onClicked: section.groupClicked()
                                onRevealAsked: section.revealSoon()
                            }
                        }
                    }
                }
            }
        }

        Row {
            id: footer
            x: 18 + 4
            y: 460 - 18 - height
            spacing: 14
            KeyHint { key: "↑↓"; label: "Navigate" }
            KeyHint { key: "↩"; label: "Focus" }
            KeyHint { key: "esc"; label: "Close" }
        }
    }

    // One row: its icon (an app icon, or a window's live picture), a title and
    // an optional subtitle, and the return mark when selected. What it needs of
    // the view comes in through its properties; it asks the view to bring it
    // into sight when it is selected (revealAsked).
    component PaletteRow: Rectangle {
        id: row
        // The view's listing and picture generation, and its pictures (rows
        // with a thumbnail only).
        property string listing: "0"
        property string generation: "0"
        property WindowThumbnails thumbnails: null
        property string title: ""
        property string subtitle: ""
        property bool selected: false
        property string iconSource: ""
        property bool showThumbnail: false
        property var windowID: 0
        property bool hasThumbnail: false
        signal clicked()
        signal revealAsked()

        implicitHeight: Math.max(24, texts.implicitHeight) + 16
        radius: 11
        color: selected ? PanelColors.selectionFill : "transparent"
        border.width: selected ? 1.5 : 0
        border.color: PanelColors.selectionStroke

        // The picture is asked for when the row appears, for another window,
        // and at every opening (a row may outlive an opening with the same
        // window); an opening that ended drops its answer.
        function askForThumbnail() {
            if (!showThumbnail || !row.thumbnails || !windowID)
                return
            hasThumbnail = row.thumbnails.request(windowID)
        }
        Component.onCompleted: {
            askForThumbnail()
            if (selected)
                row.revealAsked()
        }
        onSelectedChanged: if (selected) row.revealAsked()
        onWindowIDChanged: askForThumbnail()
        onListingChanged: askForThumbnail()
        Connections {
            target: row.showThumbnail ? row.thumbnails : null
            function onReady(window) { if (window === row.windowID) row.hasThumbnail = true }
            function onGenerationChanged() { row.hasThumbnail = false }
        }

        Item {
            id: icon
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            clip: true

            Rectangle {
                anchors.fill: parent
                visible: row.showThumbnail
                radius: 6
                color: Qt.rgba(PanelColors.primary.r, PanelColors.primary.g, PanelColors.primary.b, 0.06)
            }
            Image {
                objectName: "thumbnail"
                anchors.fill: parent
                visible: row.showThumbnail && row.hasThumbnail
                source: visible ? "image://palette/thumb/" + row.generation + "/" + row.windowID : ""
                fillMode: Image.PreserveAspectCrop
                smooth: true
                cache: false
            }
            Image {
                anchors.centerIn: parent
                visible: !(row.showThumbnail && row.hasThumbnail) && row.iconSource !== ""
                width: row.showThumbnail ? 14 : 24
                height: width
                sourceSize.width: 48
                sourceSize.height: 48
                source: visible ? row.iconSource : ""
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }

        Column {
            id: texts
            x: icon.x + icon.width + 11
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x - 11 - mark.width - 11
            spacing: 1
            Text {
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: row.selected ? Font.DemiBold : Font.Medium
                color: PanelColors.label
            }
            Text {
                width: parent.width
                visible: row.subtitle !== ""
                text: row.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: PanelColors.secondaryLabel
            }
        }

        Text {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: 11
            anchors.verticalCenter: parent.verticalCenter
            visible: row.selected
            text: "↩"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: PanelColors.secondaryLabel
        }

        MouseArea {
            anchors.fill: parent
            onClicked: row.clicked()
        }
    }
}

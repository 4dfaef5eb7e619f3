import QtQuick

// A picture button: four pictures (normal, pressed, under the mouse, disabled),
// left and right clicks, and hold-to-repeat for the step buttons.
BorderImage {
    id: button

    property string normalImage: ""
    property string pressedImage: ""
    property string hoveredImage: ""
    property string disabledImage: ""
    property bool disabled: false
    property bool repeatedEvents: false
    property string toolTipText: ""
    // The tooltip shown: the window copies toolTipText here (a later change of
    // toolTipText shows only once it is copied again).
    property string shownToolTip: ""

    signal clicked()
    signal rightClicked()
    signal repeatedClick()

    border.left: 10
    border.top: 10
    border.right: 10
    border.bottom: 10
    clip: true

    // The picture rules live in their own state group so that CheckButton's
    // "pos1"/"pos2" states stay free for the button's own state property.
    StateGroup {
        states: [
            State {
                name: "pressed"
                when: mouseArea.pressed && !button.disabled
                PropertyChanges { target: button; source: button.pressedImage }
            },
            State {
                name: "hovered"
                when: mouseArea.containsMouse && !button.disabled
                PropertyChanges { target: button; source: button.hoveredImage }
            },
            State {
                name: "disabled"
                when: button.disabled
                PropertyChanges { target: button; source: button.disabledImage }
            },
            State {
                name: "normal"
                when: !mouseArea.containsMouse && !button.disabled && button.normalImage !== ""
                PropertyChanges { target: button; source: button.normalImage }
            }
        ]
    }

    Timer {
        id: repeatTimer
        interval: 200
        repeat: true
        onTriggered: {
            if (button.disabled)
                stop()
            else
                button.repeatedClick()
        }
    }

    // The tooltip. Its popup (ButtonToolTip.qml) is made on the button's first hover:
    // a scene of many buttons then loads no controls library at start-up.
    Item {
        id: toolTip
        objectName: "toolTip"
        anchors.fill: parent
        property string text: button.shownToolTip
        visible: button.shownToolTip !== "" && mouseArea.containsMouse && !mouseArea.pressed
        onVisibleChanged: {
            if (visible && popupLoader.source == "")
                popupLoader.source = Qt.resolvedUrl("ButtonToolTip.qml")
        }

        Loader {
            id: popupLoader
            anchors.fill: parent
            onLoaded: {
                item.text = Qt.binding(() => toolTip.text)
                item.visible = Qt.binding(() => toolTip.visible)
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton

        onClicked: (mouse) => {
            if (button.disabled)
                return
            console.log(mouse.button)
            if (mouse.button === Qt.RightButton)
                button.rightClicked()
            else
                button.clicked()
        }
        onPressed: (mouse) => {
            if (mouse.button === Qt.LeftButton && button.repeatedEvents && !button.disabled)
                repeatTimer.start()
        }
        onReleased: (mouse) => {
            if (mouse.button !== Qt.LeftButton || !repeatTimer.running)
                return
            repeatTimer.stop()
            if (!button.disabled)
                button.repeatedClick()
        }
        onCanceled: repeatTimer.stop()
    }
}

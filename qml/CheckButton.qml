import QtQuick

// A two-state button: "pos1" shows picture set 1, "pos2" set 2. Each click flips the
// state here, before any handler connected later runs, so those read the new state.
Button {
    id: check

    property string normalImage1: ""
    property string pressedImage1: ""
    property string hoveredImage1: ""
    property string disabledImage1: ""
    property string normalImage2: ""
    property string pressedImage2: ""
    property string hoveredImage2: ""
    property string disabledImage2: ""

    states: [
        State {
            name: "pos1"
            PropertyChanges {
                target: check
                normalImage: check.normalImage1
                pressedImage: check.pressedImage1
                hoveredImage: check.hoveredImage1
                disabledImage: check.disabledImage1
            }
        },
        State {
            name: "pos2"
            PropertyChanges {
                target: check
                normalImage: check.normalImage2
                pressedImage: check.pressedImage2
                hoveredImage: check.hoveredImage2
                disabledImage: check.disabledImage2
            }
        }
    ]

    onClicked: check.state = (check.state === "pos2") ? "pos1" : "pos2"
}

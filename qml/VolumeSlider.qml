import QtQuick

// The volume slider: like Slider without the clamp, drawn as a bar that is light up to
// the knob's centre and dark after it.
Item {
    id: slider

    property real value: 1
    property real maximum: 100
    property real minimum: 1
    property int xMax: width - handle.width - 4
    property bool disabled: false
    property string toolTipText: ""

    signal valueIsChanged(double value)

    width: 400
    height: 16

    function placeHandle() {
        if (maximum > minimum) {
            const x = 2 + (value - minimum) * xMax / (maximum - minimum)
            handle.x = Math.max(2, Math.min(width - handle.width - 2, x))
        } else {
            handle.x = 2
        }
    }

    onValueChanged: {
        placeHandle()
        valueIsChanged(value)
    }
    onXMaxChanged: placeHandle()
    onMinimumChanged: placeHandle()
    Component.onCompleted: placeHandle()

    Image {
        id: leftCap
        source: "qrc:/images/res/left.bmp"
        x: 0
    }
    Image {
        id: lightFill
        source: "qrc:/images/res/background-light.bmp"
        fillMode: Image.Tile
        x: leftCap.width
        width: Math.max(0, handle.x + handle.width / 2 - x)
        height: leftCap.height
    }
    Image {
        id: darkFill
        source: "qrc:/images/res/background-dark.bmp"
        fillMode: Image.Tile
        x: lightFill.x + lightFill.width
        width: Math.max(0, rightCap.x - x)
        height: leftCap.height
    }
    Image {
        id: rightCap
        source: "qrc:/images/res/right.bmp"
        x: slider.width - width
    }

    Image {
        id: handle
        objectName: "handle"
        source: handle.x < 5 ? "qrc:/images/res/knob-left.bmp"
              : handle.x > slider.xMax - 4 ? "qrc:/images/res/knob-right.bmp"
              : "qrc:/images/res/knob-mid.bmp"
        x: 2
        width: 15
        height: 15

        MouseArea {
            anchors.fill: parent
            enabled: !slider.disabled
            drag.target: handle
            drag.axis: Drag.XAxis
            drag.minimumX: 2
            drag.maximumX: slider.xMax + 2
            drag.threshold: 0
            onPositionChanged: {
                if (drag.active && slider.xMax > 0)
                    slider.value = (slider.maximum - slider.minimum) * (handle.x - 2) / slider.xMax + slider.minimum
            }
        }
    }
}

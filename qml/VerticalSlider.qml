import QtQuick

// Vertical slider: "value" grows downward from "minimum" at the top to "maximum" at
// the bottom. Every change of "value" is reported with valueIsChanged, also when the
// program writes it; a drag gives fractional values.
Item {
    id: slider

    property real value: 1
    property real maximum: 100
    property real minimum: 1
    property int yMax: height - handle.height - 4
    property bool doubleSidedTicks: false
    property int tickCount: 9
    property bool disabled: false

    signal valueIsChanged(double value)

    width: 20
    height: 150

    function placeHandle() {
        if (maximum > minimum) {
            const y = 2 + (value - minimum) * yMax / (maximum - minimum)
            handle.y = Math.max(2, Math.min(height - handle.height - 2, y))
        } else {
            handle.y = 2
        }
    }

    onValueChanged: {
        placeHandle()
        valueIsChanged(value)
    }
    onYMaxChanged: placeHandle()
    onMinimumChanged: placeHandle()
    onMaximumChanged: placeHandle()
    Component.onCompleted: placeHandle()

    BorderImage {
        source: "qrc:/images/res/Slider4Track.bmp"
        x: 7
        width: 6
        height: slider.height
        border.top: 3
        border.bottom: 3
    }

    Repeater {
        model: slider.tickCount
        delegate: Item {
            required property int index
            readonly property real tickY: 2 + handle.height / 2
                                          + index * (slider.height - handle.height / 2) / slider.tickCount
            Rectangle { x: 0; y: tickY; width: 4; height: 1; color: "black" }
            Rectangle {
                visible: slider.doubleSidedTicks
                x: slider.width - 4; y: tickY; width: 4; height: 1; color: "black"
            }
        }
    }

    Image {
        id: handle
        objectName: "handle"
        source: "qrc:/images/res/Slider4Thumb.bmp"
        x: (slider.width - width) / 2
        y: 2
        width: 20
        height: 11
        opacity: slider.disabled ? 0.5 : 1.0

        MouseArea {
            anchors.fill: parent
            enabled: !slider.disabled
            drag.target: handle
            drag.axis: Drag.YAxis
            drag.minimumY: 2
            drag.maximumY: slider.yMax + 2
            drag.threshold: 0
            onPositionChanged: {
                if (drag.active && slider.yMax > 0)
                    slider.value = (slider.maximum - slider.minimum) * (handle.y - 2) / slider.yMax + slider.minimum
            }
        }
    }
}

import QtQuick

// The position slider: like Slider but without the clamp, and with thumbMoved, which
// only a drag of the handle emits (the program's writes of "value" never do).
Item {
    id: slider

    property real value: 1
    property real maximum: 100
    property real minimum: 1
    property int xMax: width - handle.width - 4
    property bool disabled: false
    property string toolTipText: ""

    signal valueIsChanged(double value)
    signal thumbMoved(double value)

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

    BorderImage {
        id: track
        source: "qrc:/images/res/Slider1Track.bmp"
        y: Math.round((handle.height - height) / 2)
        width: slider.width
        height: 11
        border.left: 6
        border.right: 6
    }

    Image {
        id: handle
        objectName: "handle"
        source: "qrc:/images/res/Slider1Thumb.bmp"
        x: 2

        MouseArea {
            anchors.fill: parent
            enabled: !slider.disabled
            drag.target: handle
            drag.axis: Drag.XAxis
            drag.minimumX: 2
            drag.maximumX: slider.xMax + 2
            drag.threshold: 0
            onPositionChanged: {
                if (!drag.active || slider.xMax <= 0)
                    return
                slider.value = (slider.maximum - slider.minimum) * (handle.x - 2) / slider.xMax + slider.minimum
                slider.thumbMoved(slider.value)
            }
        }
    }
}

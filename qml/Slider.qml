import QtQuick

// Horizontal slider that keeps its value inside [minimum, maximum]. Every change of
// "value" is reported once with valueIsChanged, synchronously, also when the program
// writes it, and never a value that did not change; a change of size or minimum moves
// the handle (and clamps, which reports the new value).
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

    // An inverted range (possible while a caller sets minimum before maximum) only
    // holds the value at the minimum, so the clamp can never bounce between the ends.
    function clampValue() {
        if (value < minimum)
            value = minimum
        else if (maximum >= minimum && value > maximum)
            value = maximum
    }

    function placeHandle() {
        if (maximum > minimum) {
            const x = 2 + (value - minimum) * xMax / (maximum - minimum)
            handle.x = Math.max(2, Math.min(width - handle.width - 2, x))
        } else {
            handle.x = 2
        }
    }

    // The last value reported (no binding: set only here and at creation). A write
    // that the clamp turns back into the value the slider held reports nothing, and a
    // clamped write reports once.
    property real reportedValue: 1

    function report() {
        placeHandle()
        if (value !== reportedValue) {
            reportedValue = value
            valueIsChanged(value)
        }
    }

    onValueChanged: {
        const held = value
        clampValue()
        // A clamp wrote the bound, and that write has reported it already.
        if (value === held)
            report()
    }
    onXMaxChanged: {
        clampValue()
        placeHandle()
    }
    onMinimumChanged: {
        clampValue()
        placeHandle()
    }
    Component.onCompleted: {
        reportedValue = value
        placeHandle()
    }

    BorderImage {
        id: track
        source: "qrc:/images/res/Slider2Track.bmp"
        y: 3
        width: slider.width
        height: 10
        border.left: 5
        border.right: 5
    }

    Image {
        id: handle
        objectName: "handle"
        source: "qrc:/images/res/Slider2Thumb.bmp"
        x: 2
        width: 13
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

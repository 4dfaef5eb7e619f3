import QtQuick

// The equaliser's nine band sliders: the gain of a band is minus its slider's value,
// so +15 dB is at the top. The sliders are declared one by one so that each can be
// found by its objectName.
Rectangle {
    id: root
    width: 500
    height: 300
    color: "#A7A7AC"

    component BandLabel: Text {
        width: 30
        height: 15
        horizontalAlignment: Text.AlignHCenter
        font.family: "Arial"
        font.pixelSize: 11
    }
    component BandSlider: Item {
        property alias objectNameOfSlider: slider.objectName
        width: 30
        height: grid.rowHeight
        VerticalSlider {
            id: slider
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20
            height: parent.height - 25
            minimum: -15
            maximum: 15
            value: 0
        }
    }

    Grid {
        id: grid
        anchors.fill: parent
        anchors.margins: 10
        columns: 10
        spacing: 5
        readonly property real rowHeight: height - 25

        Text { width: 20; height: 15; text: " " }
        BandLabel { text: "80" }
        BandLabel { text: "125" }
        BandLabel { text: "250" }
        BandLabel { text: "500" }
        BandLabel { text: "1K" }
        BandLabel { text: "2K" }
        BandLabel { text: "4K" }
        BandLabel { text: "8K" }
        BandLabel { text: "16K" }

        Item {
            width: 20
            height: grid.rowHeight
            Text { y: 20; text: " 15"; font.family: "Arial"; font.pixelSize: 10 }
            Text { y: 20 + (parent.height - 25) / 2 - 6; text: "  0"; font.family: "Arial"; font.pixelSize: 10 }
            Text { anchors.bottom: parent.bottom; anchors.bottomMargin: 5; text: "-15"; font.family: "Arial"; font.pixelSize: 10 }
        }
        BandSlider { objectNameOfSlider: "s80" }
        BandSlider { objectNameOfSlider: "s125" }
        BandSlider { objectNameOfSlider: "s250" }
        BandSlider { objectNameOfSlider: "s500" }
        BandSlider { objectNameOfSlider: "s1k" }
        BandSlider { objectNameOfSlider: "s2k" }
        BandSlider { objectNameOfSlider: "s4k" }
        BandSlider { objectNameOfSlider: "s8k" }
        BandSlider { objectNameOfSlider: "s16k" }
    }
}

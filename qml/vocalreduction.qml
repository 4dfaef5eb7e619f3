import QtQuick

// The vocal-reduction level: 0 (off, top) to 255 (bottom).
Rectangle {
    id: root
    width: 70
    height: 70
    color: "#A7A7AC"

    VerticalSlider {
        id: slider
        objectName: "vocalReductionSlider"
        width: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        minimum: 0
        maximum: 255
        value: 0
        doubleSidedTicks: true
        onValueIsChanged: function(v) {
            levelText.text = v === 0 ? "Off" : Math.round(v).toString()
        }
    }

    Text {
        id: levelText
        objectName: "vocalReductionText"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "Arial"
        font.pixelSize: 12
        text: "0.0"
    }
}

import QtQuick

Rectangle {
    color: "#16181c"
    Text {
        anchors.centerIn: parent
        text: "Quavoro"
        color: "white"
    }
}

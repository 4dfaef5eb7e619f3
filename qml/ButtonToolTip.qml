import QtQuick
import QtQuick.Controls as Controls

// A picture button's tooltip popup, made by the button on its first hover.
Controls.ToolTip {
    objectName: "toolTipPopup"
    delay: 700
}

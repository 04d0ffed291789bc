import QtQuick
import Vigil

// A used slot's nickname button on the sensor action page (see ZoneActionRow.qml).
VTouchable {
    id: nickButton

    required property ZoneActionRow slot

    objectName: "nick" + nickButton.slot.row
    name: nickButton.slot.page.t("a11y_nickname").arg(nickButton.slot.label)
    onActivated: nickButton.slot.page.openNick(nickButton.slot.row)
    width: Theme.touch
    height: Theme.touch

    StillPicture {
        anchors.centerIn: parent
        source: "qrc:/Vigil/pic/icon_phone.png"
        width: Theme.touch / 2
        height: Theme.touch / 2
    }

    MouseArea {
        anchors.fill: parent
        onClicked: nickButton.slot.page.openNick(nickButton.slot.row)
    }
}

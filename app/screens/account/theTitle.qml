import QtQuick
import Vigil

Rectangle {
    id: root

    required property TitleScreen screen

    color: Theme.background

    // A soft glow with no edges: drawn at a quarter of the window's size and scaled up, it looks
    // the same and holds a sixteenth of the memory (a full-window picture is over a megabyte,
    // twice over with its texture).
    StillPicture {
        anchors.fill: parent
        source: "qrc:/Vigil/pic/title_bg.png"
        crop: true
    }

    Item {
        id: badge
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -Theme.touch
        // Whole and even: the rings' quarters meet on a whole pixel, with no seam between them.
        width: 2 * Math.floor(Math.min(root.width - Theme.margin * 4, Theme.touch * 6) / 2)
        height: width

        // The still rings are one picture of their top right quarter, turned to each quarter:
        // the four share one small decoded picture instead of a full-size one (a full ring is a
        // third of a megabyte, twice over with its texture). The turning arc is a picture of its
        // own quarter only.
        component Quarter: StillPicture {
            x: parent.width / 2
            width: parent.width / 2
            height: width
            transformOrigin: Item.BottomLeft
            source: "qrc:/Vigil/pic/ring_quarter.png"
        }
        Quarter {}
        Quarter {
            rotation: 90
        }
        Quarter {
            rotation: 180
        }
        Quarter {
            rotation: 270
        }

        Item {
            id: inner
            objectName: "ring"
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: width

            StillPicture {
                // The arc's quarter of the 260-unit drawing, from (120, 0), with a clear edge so
                // that a turned picture's border does not cut the arc's caps.
                x: inner.width * 120 / 260
                y: 0
                width: inner.width * 136 / 260
                height: width
                source: "qrc:/Vigil/pic/ring_arc.png"
            }

            // The screen decides when the turn is over; this only shows it.
            RotationAnimator on rotation {
                from: 0
                to: root.screen.turnDegrees
                duration: root.screen.turnMs
                easing.type: Easing.Linear
                running: true
            }
        }

        StillPicture {
            anchors.centerIn: parent
            width: parent.width * 0.4
            height: width
            source: "qrc:/Vigil/pic/logo.png"
        }
    }

    VText {
        objectName: "appName"
        anchors.top: badge.bottom
        anchors.topMargin: Theme.grid * 3
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.screen.t("app_name")
        color: Theme.text
        font.pixelSize: Theme.heroSize
        font.bold: true
        font.letterSpacing: Theme.grid / 2
        elide: Text.ElideRight
    }
}

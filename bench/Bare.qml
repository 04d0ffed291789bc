import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    width: 390
    height: 844
    visible: true
    color: "black"
}

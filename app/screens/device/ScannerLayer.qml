import QtQuick
import Vigil

// The scanner over a device screen (qrScannerView.qml). Made the first time the scanner opens,
// as most visits never scan (the view holds a picture list and its folder model), and kept from
// then on, so that its focus trap hands the keyboard back as the scanner closes.
Loader {
    id: layer

    required property ScreenObject screen
    required property QrScanner scanner

    active: layer.scanner.open || layer.item !== null
    Component.onCompleted: layer.setSource("qrc:/Vigil/screens/qrScannerView.qml", {
        "screen": layer.screen,
        "scanner": layer.scanner
    })
}

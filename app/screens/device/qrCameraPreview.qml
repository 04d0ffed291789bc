import QtQuick
import QtMultimedia
import Vigil

// The camera's picture inside the scanner's frame; it takes the camera's frames while it shows.
VideoOutput {
    id: output

    required property QrScanner scanner

    fillMode: VideoOutput.PreserveAspectCrop
    Component.onCompleted: output.scanner.attachPreview(output.videoSink)
    Component.onDestruction: output.scanner.attachPreview(null)
}

import QtQuick
import Vigil

// Nothing to see: the title fades in over it.
Rectangle {
    id: root

    required property TitleTurnBackScreen screen

    color: Theme.background
}

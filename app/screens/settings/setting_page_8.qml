import QtQuick
import Vigil

// Never seen: the entry moves on to the family's first page as it is made.
Rectangle {
    required property SettingPage8Screen screen

    color: Theme.background
}

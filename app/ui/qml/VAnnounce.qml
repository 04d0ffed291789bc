import QtQuick

// A live region: a screen reader says its text whenever the text changes. Qt 6.4 has no call to
// announce something; an alert whose name changes (Qt sends the name change to the reader) is
// what the platforms' readers speak. Nothing is drawn.
Item {
    id: live

    property string text

    Accessible.role: Accessible.AlertMessage
    Accessible.name: live.text
}

#pragma once

#include <QString>

class QObject;
class QQuickItem;

namespace vigil::accessibility {

// What a view sets with Qt Quick's `Accessible` attached properties, read without Qt's private
// types: the attached object is a child of its item.
QObject* attached(const QQuickItem* item);
// Accessible.ignored: a layer that only catches touches, or a duplicate of a named control.
bool ignored(const QQuickItem* item);
// What a screen reader says for an item: the name it was given, or the words of a text.
QString name(const QQuickItem* item);

} // namespace vigil::accessibility

#include "Accessibility.h"

#include <QQuickItem>

namespace vigil::accessibility {

QObject* attached(const QQuickItem* item) {
    if (!item) return nullptr;
    const auto children = item->children();
    for (QObject* child : children)
        if (child->inherits("QQuickAccessibleAttached")) return child;
    return nullptr;
}

bool ignored(const QQuickItem* item) {
    const QObject* a = attached(item);
    return a && a->property("ignored").toBool();
}

QString name(const QQuickItem* item) {
    if (const QObject* a = attached(item)) {
        QString given = a->property("name").toString();
        if (!given.isEmpty()) return given;
    }
    // Qt names a text and a button by their words; a field (a password) never.
    if (item && (item->inherits("QQuickText") || item->inherits("QQuickAbstractButton")))
        return item->property("text").toString();
    return {};
}

} // namespace vigil::accessibility

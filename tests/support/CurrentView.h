#pragma once

// The view that scrolls on the screen the host shows now, for benchmarks that flick it.
#include <QQuickItem>
#include <QQuickWindow>

namespace vigil::test {

inline QQuickItem* flickableIn(QQuickItem* item) {
    if (!item) return nullptr;
    if (item->inherits("QQuickFlickable")) return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* f = flickableIn(c)) return f;
    return nullptr;
}

// The first flickable of the current screen's view, or null.
inline QQuickItem* currentFlickable(const QQuickWindow* window) {
    const auto* host = window->findChild<QQuickItem*>(QStringLiteral("screenHost"));
    return flickableIn(host ? host->property("currentView").value<QQuickItem*>() : nullptr);
}

} // namespace vigil::test

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqml.h>

#include "HeapRelease.h"

namespace vigil::qml {

// Gives back what a discarded screen's view held: once the view is gone, the script heap is
// collected, the engine drops the compiled components no view uses any more, the window drops
// the pictures and caches nothing shows, and the freed pages go back to the system, so that
// visiting screens again and again does not add to the heap.
class ViewCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Called right after a view of the window of host is destroyed; the release runs once its
    // deletion is through.
    Q_INVOKABLE void release(QQuickItem* host) {
        m_window = host ? host->window() : nullptr;
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            QQmlEngine* engine = qmlEngine(this);
            if (!engine) return;
            engine->collectGarbage();
            engine->trimComponentCache();
            if (m_window) m_window->releaseResources();
            releaseFreeHeap();
        });
    }

private:
    bool m_pending = false;
    QPointer<QQuickWindow> m_window;
};

} // namespace vigil::qml

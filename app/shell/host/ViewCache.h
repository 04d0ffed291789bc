#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QtQml/qqml.h>

namespace vigil::qml {

// Gives back what a discarded screen's view held: once the view is gone, the script heap is
// collected and the engine drops the compiled components no view uses any more, so that
// visiting screens again and again does not add to the heap.
class ViewCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Called right after a view is destroyed; the release runs once its deletion is through.
    Q_INVOKABLE void release() {
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            QQmlEngine* engine = qmlEngine(this);
            if (!engine) return;
            engine->collectGarbage();
            engine->trimComponentCache();
        });
    }

private:
    bool m_pending = false;
};

} // namespace vigil::qml

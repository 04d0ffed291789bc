#include "Screen.h"

#include "App.h"

#include <QPointer>

namespace vigil {

Screen::Screen(App& app) : m_app(app) {}
Screen::Screen(App& app, QString name) : m_app(app), m_name(std::move(name)) {}
Screen::~Screen() = default;

QString Screen::nameOf(const QMetaObject& type) {
    const QString className = QString::fromLatin1(type.className());
    const qsizetype colons = className.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? className : className.mid(colons + 2);
}

const QString& Screen::name() const {
    if (m_name.isEmpty()) m_name = nameOf(*metaObject());
    return m_name;
}

QUrl Screen::qmlUrl() const {
    return QUrl(QStringLiteral("qrc:/Vigil/screens/%1.qml").arg(name()));
}

Scheduler::Id Screen::later(qint64 ms, const QString& tag, std::function<void()> fn) {
    return m_app.scheduler().after(ms, tag, [self = QPointer<Screen>(this), fn = std::move(fn)] {
        if (self) fn();
    });
}

QString Screen::t(const QString& key) const {
    return m_app.text(key);
}

} // namespace vigil

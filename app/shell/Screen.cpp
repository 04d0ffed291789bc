/*
 * Ties a screen's callbacks and release to its own lifetime and to that of the views drawing it.
 * Hooks are registered with the screen as owner and delays hold a guard on it, while drawnBy() and
 * whenViewsGone() together put off a release until the last view is destroyed.
 */
#include "Screen.h"

#include "App.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace vigil {

Screen::Screen(App& app) : m_app(app) {}
Screen::Screen(App& app, QString name) : m_app(app), m_name(std::move(name)) {}
Screen::~Screen() = default;

QString Screen::nameOf(const QMetaObject& type) {
    const QString className = QString::fromLatin1(type.className());
    // "vigil::Home" gives colons = 5, so mid(7) leaves "Home".
    const qsizetype colons = className.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? className : className.mid(colons + 2);
}

const QString& Screen::name() const {
    // A call during the base constructor would find Screen's own meta-object and keep that name
    // for good.
    if (m_name.isEmpty()) m_name = nameOf(*metaObject());
    return m_name;
}

QUrl Screen::qmlUrl() const {
    return QUrl(QStringLiteral("qrc:/Vigil/screens/%1.qml").arg(name()));
}

void Screen::hook(const QString& name, std::function<void(const QStringList&)> fn) {
    m_app.hooks().set(name, this, std::move(fn));
}

Scheduler::Id Screen::later(qint64 ms, const QString& tag, std::function<void()> fn) {
    return m_app.scheduler().after(ms, tag, [self = QPointer<Screen>(this), fn = std::move(fn)] {
        if (self) fn();
    });
}

void Screen::drawnBy(QObject* view) {
    if (!view) return;
    m_views.removeAll(nullptr);
    m_views.append(view);
    connect(view, &QObject::destroyed, this, [this] {
        if (hasView() || !m_whenViewsGone) return;
        // Emptied before it runs, so the callback fires once and may set a new one.
        std::exchange(m_whenViewsGone, {})();
    });
}

bool Screen::hasView() const {
    // A view that is being destroyed has already cleared its guard.
    return std::any_of(m_views.begin(), m_views.end(),
                       [](const QPointer<QObject>& v) { return !v.isNull(); });
}

void Screen::whenViewsGone(std::function<void()> fn) {
    if (!hasView()) return fn();
    // A second call while views remain replaces the waiting callback.
    m_whenViewsGone = std::move(fn);
}

QString Screen::t(const QString& key) const {
    return m_app.text(key);
}

} // namespace vigil

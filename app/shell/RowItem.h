/*
 * Keeps the display state of one list row and reports changes to whatever is bound to it. Setters
 * pass through one shared template and return the row, so calls can be chained. Touches travel the
 * other way, through invokable methods that check the row's flags before running a callback.
 */
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vigil {

// One row of a screen's list, as its view draws it: texts and marks to show, and what touching it
// (or its remove control) does. Screens own their rows; views only bind and forward touches.
class RowItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool ticked READ ticked NOTIFY changed)
    Q_PROPERTY(bool marked READ marked NOTIFY changed)
    Q_PROPERTY(bool removable READ removable NOTIFY changed)
    Q_PROPERTY(bool touchable READ touchable NOTIFY changed)
    Q_PROPERTY(QString id READ id CONSTANT)
public:
    // The id has no setter, which is what lets its property be CONSTANT.
    explicit RowItem(QString id, QObject* parent = nullptr)
        : QObject(parent), m_id(std::move(id)) {}

    const QString& id() const { return m_id; }
    QString text() const { return m_text; }
    QString detail() const { return m_detail; }
    QString icon() const { return m_icon; } // a picture's address, or empty
    bool ticked() const { return m_ticked; }
    bool marked() const { return m_marked; }
    bool removable() const { return m_removable; }
    bool touchable() const { return m_touchable; }

    RowItem& setText(const QString& v) { return set(m_text, v); }
    RowItem& setDetail(const QString& v) { return set(m_detail, v); }
    RowItem& setIcon(const QString& v) { return set(m_icon, v); }
    RowItem& setTicked(bool v) { return set(m_ticked, v); }
    RowItem& setMarked(bool v) { return set(m_marked, v); }
    RowItem& setRemovable(bool v) { return set(m_removable, v); }
    RowItem& setTouchable(bool v) { return set(m_touchable, v); }

    // Either may stay empty; the touch then does nothing. Assigning one emits no changed().
    std::function<void()> onActivate;
    std::function<void()> onRemove;

    Q_INVOKABLE void activate() {
        if (m_touchable && onActivate) onActivate();
    }
    // Independent of touchable: a row with touchable false and removable true can still be
    // removed.
    Q_INVOKABLE void remove() {
        if (m_removable && onRemove) onRemove();
    }

Q_SIGNALS:
    void changed();

private:
    // Stores before emitting, so a slot reads the new value; setting an equal value emits nothing.
    template <typename T> RowItem& set(T& member, const T& value) {
        if (member != value) {
            member = value;
            Q_EMIT changed();
        }
        return *this;
    }
    QString m_id, m_text, m_detail, m_icon;
    // Removal needs setRemovable(true) besides a callback; activation needs only the callback.
    bool m_ticked = false, m_marked = false, m_removable = false, m_touchable = true;
};

} // namespace vigil

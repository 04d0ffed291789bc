#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

namespace vigil {

// `_myCheck`: the app's own check box. The view draws the outline, the mark and a touch area
// half as large again as the box, and calls tap() when a touch ends on it.
class MyCheck : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal size READ size CONSTANT)
    Q_PROPERTY(qreal radius READ radius CONSTANT)
    Q_PROPERTY(qreal outlineWidth READ outlineWidth CONSTANT)
    Q_PROPERTY(qreal touchSize READ touchSize CONSTANT)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool checked READ checked NOTIFY stateChanged)
public:
    struct Options {
        qreal size = 0;                      // side of the box
        std::function<void(int)> onComplete; // after every change the user makes
    };

    // newCheck: a new box is unchecked.
    explicit MyCheck(Options options, QObject* parent = nullptr);

    qreal size() const { return m_options.size; }
    qreal radius() const { return m_options.size / 20; }
    qreal outlineWidth() const { return m_options.size / 5; }
    qreal touchSize() const { return m_options.size * 1.5; }
    int state() const { return m_state; }
    bool checked() const { return m_state == 1; }

    // true checks, false unchecks; any other value does nothing. Never calls onComplete.
    Q_INVOKABLE void setState(const QVariant& value);
    // A touch ended on the touch area: flip and report.
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void stateChanged();

private:
    void apply(int state);

    Options m_options;
    int m_state = 0;
};

} // namespace vigil

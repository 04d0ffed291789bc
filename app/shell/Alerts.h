#pragma once

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>

namespace vigil {

// Modal alerts: a title, a text and one or two buttons. Only the first waiting alert shows; the
// next one shows when it is answered. Alert texts are plain text whatever their source. The queue
// is bounded: an alert that is already waiting, word for word, is not queued again, and past
// kMaxWaiting only alerts that someone waits on (a done callback) are kept.
class Alerts : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
public:
    static constexpr int kMaxText = 2000;
    static constexpr int kMaxWaiting = 16;
    // Called with the index of the pressed button (0 = the first).
    using Done = std::function<void(int button)>;

    void show(const QString& title, const QString& text, const QStringList& buttons,
              Done done = {});

    bool isOpen() const { return !m_queue.empty(); }
    QString title() const { return isOpen() ? m_queue.front().title : QString(); }
    QString text() const { return isOpen() ? m_queue.front().text : QString(); }
    QStringList buttons() const { return isOpen() ? m_queue.front().buttons : QStringList(); }
    int waiting() const { return int(m_queue.size()); }

    // Presses a button of the open alert; false when none is open or the index is out of range.
    Q_INVOKABLE bool answer(int button);

Q_SIGNALS:
    void changed();

private:
    struct Alert {
        QString title, text;
        QStringList buttons;
        Done done;
    };
    std::deque<Alert> m_queue;
};

} // namespace vigil

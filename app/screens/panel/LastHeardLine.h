#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace vigil {

class App;

// The main menu's line under the state: when the panel last answered ("just now", "2 min ago")
// and whether the state shown is unconfirmed. It wakes only when its text is due to change (at
// most once a minute) or when the doubt about the state becomes due, never in between.
class LastHeardLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main menu")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool unconfirmed READ unconfirmed NOTIFY changed)
public:
    static inline const QString kTag = QStringLiteral("mainMenu_lastHeard");

    LastHeardLine(App& app, QObject* parent = nullptr);
    ~LastHeardLine() override;

    void start();
    void stop();

    QString text() const { return m_text; }
    bool unconfirmed() const { return m_unconfirmed; }
    // Times the line was worked out (for tests and the benchmark).
    int refreshes() const { return m_refreshes; }

    // The words for a silence of `ms` (no answer yet when negative), in the app's language.
    static QString ago(const App& app, qint64 ms);
    // When the words for a silence of `ms` next change, as a further silence.
    static qint64 nextChangeAfter(qint64 ms);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    App& m_app;
    bool m_running = false;
    QString m_text;
    bool m_unconfirmed = false;
    int m_refreshes = 0;
    QMetaObject::Connection m_watch;
};

} // namespace vigil

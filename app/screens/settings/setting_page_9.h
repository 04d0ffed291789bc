#pragma once

#include "RowItem.h"
#include "SettingsScreen.h"

#include <QQmlListProperty>

#include <QStringList>

namespace vigil {

// The panel's language: six rows, each labelled in its own language, a mark on the panel's.
class setting_page_9 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingPage9Screen)
    QML_UNCREATABLE("made by the screen manager")
    // lang1 ... lang6, each labelled in its own language; the panel's is ticked (none before it
    // reports one).
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
    Q_PROPERTY(int marked READ marked NOTIFY markedChanged)
public:
    static constexpr int kTurns = 5;

    explicit setting_page_9(App& app);

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    int marked() const { return m_marked; }

    // Row k (1-6), as the touch ends.
    Q_INVOKABLE void choose(int k);

Q_SIGNALS:
    void markedChanged();

protected:
    void setUp() override;
    void showUnread(const QString& setting) override;

private:
    void setValueFunc_s9(const QString& data);
    void mark(int k);

    QList<RowItem*> m_rows;
    int m_marked = 0; // 0: no language reported yet
};

} // namespace vigil

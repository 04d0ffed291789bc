#pragma once

#include "MySwitch.h"
#include "RowItem.h"
#include "SettingsScreen.h"

#include <QQmlListProperty>

#include <QStringList>
#include <memory>
#include <vector>

namespace vigil {

// A row of inputs: its label, the switch, and the shield that read-only access puts over it.
class ContactRow : public vigil::RowItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a screen makes its rows")
    Q_PROPERTY(vigil::MySwitch* toggle READ toggle CONSTANT)
    Q_PROPERTY(bool shielded READ shielded NOTIFY changed)
    // Not reported by the panel yet, or a change on its way; and what a screen reader says of it.
    Q_PROPERTY(bool unknown READ unknown NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
public:
    ContactRow(QString id, MySwitch* toggle, std::function<bool()> shielded,
               const SettingsScreen* screen)
        : RowItem(std::move(id), const_cast<SettingsScreen*>(screen)), m_toggle(toggle),
          m_shielded(std::move(shielded)), m_screen(screen) {
        connect(screen, &SettingsScreen::lookChanged, this, &RowItem::changed);
    }
    MySwitch* toggle() const { return m_toggle; }
    bool shielded() const { return m_shielded(); }
    bool unknown() const { return m_screen->isUnread(id()); }
    bool pending() const { return m_screen->isPending(id()); }
    QString stateText() const;
    // A touch began on the shield.
    Q_INVOKABLE void shieldTouched() {
        if (onShield) onShield();
    }
    std::function<void()> onShield;

private:
    MySwitch* m_toggle;
    std::function<bool()> m_shielded;
    const SettingsScreen* m_screen;
};

// The contact type of the panel's inputs: one row an input, each with the app's own switch.
class setting_page_7 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingPage7Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)
    Q_PROPERTY(QQmlListProperty<vigil::ContactRow> rows READ rows CONSTANT)
public:
    static constexpr int kTurns = 5;
    static constexpr int kReadDelayMs = 800;
    static constexpr qreal kSwitchWidth = 52;

    explicit setting_page_7(App& app);
    ~setting_page_7() override;

    // Five rows on a full panel, three on any other.
    int rowCount() const { return int(m_switches.size()); }
    // The input number of row r (1-based): 51, 52, 53, 54, 50.
    static QString inputOf(int row);

    QQmlListProperty<ContactRow> rows() { return {this, &m_rows}; }
    QString label(int row) const;
    MySwitch* switchAt(int row) const;

protected:
    void setUp() override;

private:
    void setValueFunc_s7(const QString& input, const QString& value);
    void turned(int row, int state);

    std::vector<std::unique_ptr<MySwitch>> m_switches;
    QList<ContactRow*> m_rows;
};

} // namespace vigil

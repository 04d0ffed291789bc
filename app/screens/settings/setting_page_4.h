#pragma once

#include "RowItem.h"
#include "SettingsScreen.h"

#include <QQmlListProperty>

#include <QStringList>

namespace vigil {

// The panel's six telephone numbers, each changed in a small editor.
class setting_page_4 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingPage4Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QStringList numbers READ numbers NOTIFY numbersChanged)
    // One row a slot: its number as text; activating it is the telephone icon.
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
    // The slot the editor is open for, 0 when it is closed.
    Q_PROPERTY(int editing READ editing NOTIFY editingChanged)
public:
    static constexpr int kSlots = 6;
    static constexpr int kMaxDial = 16;
    static constexpr int kReadDelayMs = 500;
    static constexpr int kTurns = 5;

    explicit setting_page_4(App& app);

    QStringList numbers() const { return m_numbers; }
    int editing() const { return m_editing; }
    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }

    // What the editor's field keeps of a text: dial characters (0-9 * # , +) only, at most 16.
    Q_INVOKABLE QString keep(const QString& typed) const;
    // The number as the panel stores it: one half-byte a dial character, F after it.
    static QString wireOf(const QString& number);

    // A row's telephone icon, on release.
    Q_INVOKABLE void edit(int slot);
    Q_INVOKABLE void editorOk(const QString& text);
    Q_INVOKABLE void editorCancel();

    void hide() override;

Q_SIGNALS:
    void numbersChanged();
    void editingChanged();

protected:
    void setUp() override;
    void showUnread(const QString& setting) override;

private:
    void setValueFunc_s4(const QString& slot, const QString& number);
    void setEditing(int slot);

    void showNumber(int slot, const QString& number);
    void drawRow(int slot);

    QStringList m_numbers = QStringList(kSlots, QString());
    QList<RowItem*> m_rows;
    int m_editing = 0;
};

} // namespace vigil

#pragma once

#include "SettingsScreen.h"

#include "RowItem.h"

#include <QQmlListProperty>

namespace vigil {

// The settings menu: one row a settings group of the panel's family, and the way out of
// installer mode.
class setting_menu : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingMenuScreen)
    QML_UNCREATABLE("made by the screen manager")
    // One row a screen of the family, from the list of settingmenu::kRows.
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
    Q_PROPERTY(bool backVisible READ backVisible CONSTANT)
public:
    explicit setting_menu(App& app);

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    bool backVisible() const;

    // Opens the screen of row `number` when the panel's family has that row.
    Q_INVOKABLE void open(int number);
    Q_INVOKABLE void back() override;

private:
    QList<RowItem*> m_rows;
    bool m_left = false;
};

} // namespace vigil

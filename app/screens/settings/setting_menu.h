#pragma once

#include "SettingsScreen.h"

#include <QVariantList>

namespace vigil {

// The settings menu: one row a settings group of the panel's family, and the way out of
// installer mode.
class setting_menu : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingMenuScreen)
    QML_UNCREATABLE("made by the screen manager")
    // The screens the rows open, by number (1 for setting_page_1 ...), in the menu's order.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(bool backVisible READ backVisible CONSTANT)
public:
    explicit setting_menu(App& app);

    // The rows of a family; none for a family without settings.
    static QList<int> rowsOf(const QString& deviceType);

    QVariantList rows() const;
    bool backVisible() const;

    Q_INVOKABLE void open(int page);
    Q_INVOKABLE void back() override;

private:
    bool m_left = false;
};

} // namespace vigil

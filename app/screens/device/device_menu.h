#pragma once

#include "RowItem.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The hub of device management. Its rows depend on the role: a user without a panel binds one or
// joins one; members and masters reach codes, members, device information and language, and
// leave the panel with the unbind button.
class device_menu : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeviceMenuScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
    Q_PROPERTY(bool bound READ bound CONSTANT)
    // A word of success from the screen before, shown once ("" for none).
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    explicit device_menu(App& app);
    void create() override;
    QString note() const { return m_note; }

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    // A panel is bound: the back control and the unbind button show.
    bool bound() const { return m_bound; }
    // Row ids "row1".."row7" by the menu's row numbers, in the order shown.
    QStringList rowIds() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void unbind();
    // Asks first; on yes the app signs out (every role has it).
    Q_INVOKABLE void signOut();
    // Touching row number n (1-7).
    Q_INVOKABLE void touchRow(int n);

private:
    void addRow(int n, const QString& text, bool touchable);

    QString m_status;
    bool m_bound = false;
    QList<RowItem*> m_rows;
    QString m_note;
};

} // namespace vigil

#pragma once

#include "RowItem.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The master's codes menu: installer code, user code (PN7214 only) and account password. The
// panel must be disarmed (or unreachable) for a row to open.
class device_page_1 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage1Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
public:
    explicit device_page_1(App& app);
    void create() override;

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    // "row1" installer code, "row2" user code, "row3" account password: by the list's numbers.
    QStringList rowIds() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void touchRow(int n);

private:
    QList<RowItem*> m_rows;
};

} // namespace vigil

#pragma once

#include "RowItem.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The saved accounts: one row per account in the order they were added. Touching a row fills
// the sign-in screen with it; its remove control deletes it after a confirmation. It keeps the
// page name of the sign-in screen.
class userChange : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserChangeScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows NOTIFY rowsChanged)
public:
    explicit userChange(App& app);
    void create() override;

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    const QList<RowItem*>& rowItems() const { return m_rows; }

    Q_INVOKABLE void back();

Q_SIGNALS:
    void rowsChanged();

private:
    void rebuild();
    void choose(int index);
    void askRemove(int index);

    QList<RowItem*> m_rows;
};

} // namespace vigil

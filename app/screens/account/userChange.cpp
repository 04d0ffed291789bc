#include "userChange.h"

#include "App.h"

#include <QPointer>

namespace vigil {

userChange::userChange(App& app) : Screen(app) {}

void userChange::create() {
    rebuild();
}

void userChange::rebuild() {
    const QList<RowItem*> old = m_rows;
    m_rows.clear();
    const QList<SavedAccount>& accounts = app().record().myUser;
    for (int i = 0; i < accounts.size(); ++i) {
        // Ids are the positions from 1: the view names the row "row<id>", its control "remove<id>".
        auto* row = new RowItem(QString::number(i + 1), this);
        row->setText(QStringLiteral("%1. %2").arg(i + 1).arg(accounts[i].mail));
        row->setRemovable(true);
        row->setDetail(app().text("remove"_tk)); // the remove control's label
        row->onActivate = [this, i] { choose(i); };
        row->onRemove = [this, i] { askRemove(i); };
        m_rows << row;
    }
    Q_EMIT rowsChanged();
    // The old rows may be the ones whose touch got here.
    for (RowItem* row : old)
        row->deleteLater();
}

void userChange::choose(int index) {
    Record& r = app().record();
    if (index < 0 || index >= r.myUser.size()) return;
    r.myEmail = r.myUser[index].mail;
    r.myPassword = r.myUser[index].PW;
    app().saveRecord();
    app().goTo(page::sign_login, Transition::SlideRight);
}

void userChange::askRemove(int index) {
    const QString mail = app().record().myUser.value(index).mail;
    app().confirm("r_u_sure"_tk, "yes"_tk, "no"_tk,
                  [this, guard = QPointer<userChange>(this), index, mail](bool yes) {
                      if (!yes || !guard) return;
                      Record& r = app().record();
                      // The list may have changed while the question was open.
                      if (index >= r.myUser.size() || r.myUser[index].mail != mail) return;
                      if (r.myEmail == mail) {
                          r.myEmail.clear();
                          r.myPassword.clear();
                      }
                      r.myUser.removeAt(index);
                      app().saveRecord();
                      rebuild();
                  });
}

void userChange::back() {
    app().goTo(page::sign_login, Transition::SlideRight);
}

} // namespace vigil

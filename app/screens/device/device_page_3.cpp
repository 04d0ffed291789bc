#include "device_page_3.h"

#include "App.h"
#include "DeviceCommon.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vigil {

MemberRow::MemberRow(int slot, QObject* parent)
    : RowItem(QStringLiteral("row%1").arg(slot), parent), m_slot(slot) {}

device_page_3::device_page_3(App& app) : Screen(app) {}

void device_page_3::create() {
    app().state()._nowPage = page::device_page_3;
    m_master = app().state()._myStatus == QLatin1String("master");
    load();
}

void device_page_3::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_3::load() {
    m_wait.set(true);
    app().cloud().deviceMembers([this](const ServiceAnswer& answer) { loaded(answer); }, this);
}

void device_page_3::loaded(const ServiceAnswer& answer) {
    m_wait.set(false);
    if (answer.code() != 200) return;
    // An answer for a visit that has ended is not drawn.
    if (app().state()._nowPage != page::device_page_3) return;

    std::array<Slot, kSlots> table;
    std::array<bool, kSlots> taken{};
    const QJsonArray data = answer.value(QLatin1String("data")).toArray();
    for (const auto& v : data) {
        const QJsonObject entry = v.toObject();
        const QString userId = entry.value(QLatin1String("userId")).toString();
        // The 16th digit of a user's identity is the number of its slot.
        const int k = userId.size() >= 16 ? userId.at(15).digitValue() : -1;
        if (k < 1 || k > kSlots || taken[k - 1]) continue;
        taken[k - 1] = true;
        table[k - 1] = {entry.value(QLatin1String("email")).toString(), userId};
    }
    m_slots = table;
    m_marked = 0;

    const QList<MemberRow*> old = m_rows;
    m_rows.clear();
    for (int k = 1; k <= kSlots; ++k) {
        auto* row = new MemberRow(k, this);
        row->setText(QString::number(k) + QStringLiteral(". ") + m_slots[k - 1].email);
        row->setRemovable(m_master && k >= 2 && !m_slots[k - 1].email.isEmpty());
        // What the row's remove cross is called, for a screen reader.
        row->setDetail(app().text("a11y_remove"_tk).arg(m_slots[k - 1].email));
        row->setTouchable(false);
        row->onPress = [this, k] { pressRemove(k); };
        row->onRelease = [this] { releaseRemove(); };
        row->onCancel = [this] { listDragged(); };
        m_rows << row;
    }
    Q_EMIT rowsChanged();
    // The view lets go of the old rows first.
    for (MemberRow* row : old)
        row->deleteLater();
}

void device_page_3::setMarked(int k) {
    m_marked = k;
    for (MemberRow* row : m_rows)
        row->setMarked(row->slot() == k);
}

void device_page_3::pressRemove(int k) {
    if (m_wait.isOn()) return;
    if (k < 2 || k > m_rows.size() || !m_rows[k - 1]->removable()) return;
    setMarked(k);
}

void device_page_3::listDragged() {
    setMarked(0);
}

void device_page_3::releaseRemove() {
    const int k = m_marked;
    if (k == 0) return;
    const Slot slot = m_slots[k - 1];
    app().confirm("r_u_sure"_tk, "ok"_tk, "no"_tk, [this, slot](bool ok) {
        setMarked(0);
        if (!ok || m_wait.isOn()) return;
        m_wait.set(true);
        app().cloud().unbindMember(
            slot.email, [this, slot](const ServiceAnswer& answer) { removed(slot, answer); }, this);
    });
}

void device_page_3::removed(const Slot& slot, const ServiceAnswer& answer) {
    m_wait.set(false);
    // A member is told only of a removal that the service did not refuse.
    const bool refused = answer.hasCode() && answer.code() != 200;
    if (refused) {
        if (!answer.msg().isEmpty()) app().alertText(answer.msg());
    } else if (device::isHexIdentity(slot.userId)) {
        // To the member's own identity, not to the panel.
        app().sendMessage(app().state()._myID + slot.userId + QStringLiteral("5F02FFFF"));
    }
    load();
}

} // namespace vigil

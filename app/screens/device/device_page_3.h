#pragma once

#include "RequestWait.h"
#include "RowItem.h"
#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>
#include <array>

namespace vigil {

// One user slot of the members screen. Its remove control reports the touch as it goes: where it
// began, and whether it ended or became a drag of the list.
class MemberRow : public vigil::RowItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MemberRow)
    QML_UNCREATABLE("rows belong to their screen")
    Q_PROPERTY(int slot READ slot CONSTANT)
public:
    MemberRow(int slot, QObject* parent);
    int slot() const { return m_slot; }

    std::function<void()> onPress, onRelease, onCancel;
    Q_INVOKABLE void pressRemove() {
        if (removable() && onPress) onPress();
    }
    Q_INVOKABLE void releaseRemove() {
        if (onRelease) onRelease();
    }
    Q_INVOKABLE void cancelRemove() {
        if (onCancel) onCancel();
    }

private:
    int m_slot;
};

// The panel's six user slots (slot 1 the master, 2-6 members). The master removes a member here:
// unbound on the service, then told over the relay.
class device_page_3 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage3Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::MemberRow> rows READ rows NOTIFY rowsChanged)
    // The list is being fetched or a removal is out: no removal is taken meanwhile.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    static constexpr int kSlots = 6;
    struct Slot {
        QString email;
        QString userId;
    };

    explicit device_page_3(App& app);
    void create() override;

    QQmlListProperty<MemberRow> rows() { return {this, &m_rows}; }
    const QList<MemberRow*>& rowList() const { return m_rows; }
    const std::array<Slot, kSlots>& slotTable() const { return m_slots; }
    // The row whose remove control the touch began on (1-6), 0 for none.
    int marked() const { return m_marked; }
    bool waiting() const { return m_wait.isOn(); }

    Q_INVOKABLE void back();
    // The touch on row k's remove control: began, ended, or the list was dragged meanwhile.
    Q_INVOKABLE void pressRemove(int k);
    Q_INVOKABLE void releaseRemove();
    Q_INVOKABLE void listDragged();

Q_SIGNALS:
    void rowsChanged();
    void waitingChanged();

private:
    RequestWait m_wait{*this, [this] { Q_EMIT waitingChanged(); }};
    void load();
    void loaded(const ServiceAnswer& answer);
    void removed(const Slot& slot, const ServiceAnswer& answer);
    void setMarked(int k);

    bool m_master = false;
    int m_marked = 0;
    std::array<Slot, kSlots> m_slots;
    QList<MemberRow*> m_rows;
};

} // namespace vigil

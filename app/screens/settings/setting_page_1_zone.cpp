#include "setting_page_1_zone.h"

#include "App.h"

namespace vigil {

namespace {
const QStringList kRoles{QStringLiteral("label"),    QStringLiteral("mark"),
                         QStringLiteral("plus"),     QStringLiteral("crossed"),
                         QStringLiteral("learning"), QStringLiteral("unread")};

// Zones 1 to 4 cover slots 1 to 32 with eight rows each, and zone 5 covers slots 33 to 64 alone,
// so that slotOf() reaches all 64.
int rowsOf(int zone) {
    return zone == 0 ? zones::kSlots : zone == 5 ? 32 : 8;
}
} // namespace

setting_page_1_zone::setting_page_1_zone(App& app, int zone)
    : ZonePage(app, QStringLiteral("1"), zone, 5, rowsOf(zone), kRoles) {}

QString setting_page_1_zone::rowLabel(int row) const {
    if (zone() == 0) return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Z%1S%2").arg(zone()).arg(row);
}

void setting_page_1_zone::setUp() {
    hook(zone() == 0 ? hook::setValueFunc_s1_zoneFF : hook::setValueFunc_s1_zone(zone()),
         [this](const QStringList&) { redrawRows(); });
    redrawRows();
    if (zone() > 1) {
        // Pages 5 to 2 only register their hook; the first page reads for all of them.
        createNextLower();
        return;
    }
    redraw(snapshot::zones);
    read(QStringLiteral("E101FF"));
    zones::getNick(app(), this);
    // This hook also serves the higher zone pages: their yes() calls it after clearing a nickname,
    // and the names are then fetched here.
    hook(hook::setValueFunc_s1_nick, [this](const QStringList&) { zones::getNick(app(), this); });
}

bool setting_page_1_zone::slotsConfirmed() const {
    const QString deviceID = app().state()._myDeviceID;
    // Positions 1-16 of the stored report are the panel that sent it.
    return !deviceID.isEmpty() &&
           app().snapshot(snapshot::zones).startsWith(deviceID, Qt::CaseInsensitive);
}

QString setting_page_1_zone::codeOf(int row) const {
    if (!slotsConfirmed()) return QStringLiteral("00");
    return app().state()._zone_FF.value(slotOf(row) - 1, QStringLiteral("00"));
}

void setting_page_1_zone::redrawRows() {
    const bool wasLearning = m_learning;
    m_learning = false;
    const AppState& s = app().state();
    const bool known = slotsConfirmed();
    for (int row = 1; row <= rowCount(); ++row) {
        const QString code = codeOf(row);
        const bool taken = zones::occupied(code);
        const QString key = zones::typeKey(code);
        // A type the app does not know shows as taken, under the bare row label. A slot not read
        // yet still offers the enrolment: the panel answers a taken slot with its report.
        const QString label =
            known ? zones::slotLabel(rowLabel(row), code, key.isEmpty() ? QString() : t(key),
                                     s._nick_FF.value(slotOf(row) - 1))
                  : rowLabel(row) + QStringLiteral("  ") + t(QStringLiteral("not_read_yet"));
        rows()->set(row, {{QStringLiteral("label"), label},
                          {QStringLiteral("mark"), taken},
                          {QStringLiteral("plus"), !taken},
                          {QStringLiteral("crossed"), false},
                          {QStringLiteral("learning"), false},
                          {QStringLiteral("unread"), !known}});
    }
    if (wasLearning) Q_EMIT stateChanged();
}

void setting_page_1_zone::pressRow(int row) {
    if (row < 1 || row > rowCount()) return;
    beginTouch(QString::number(row));
}

void setting_page_1_zone::release() {
    const QString selection = endTouch();
    if (selection.isEmpty() || confirmOpen()) return;
    const int row = selection.toInt();
    if (!mayWrite()) return;
    if (m_learning) {
        if (row == m_learningRow) stopLearn();
        return;
    }
    m_selectedRow = row;
    m_pending = zones::occupied(codeOf(row)) ? QStringLiteral("02") : QStringLiteral("01");
    openConfirm(
        t(m_pending == QLatin1String("01") ? QStringLiteral("add") : QStringLiteral("remove")),
        t(QStringLiteral("sensor")) + QLatin1Char(' ') + rowLabel(row) + QStringLiteral(" ?"));
}

void setting_page_1_zone::removeZone() {
    if (!mayWrite() || m_learning || confirmOpen()) return;
    m_selectedRow = 0;
    // "99" is a mark of this page and never goes out: yes() turns it into row byte "FF" with
    // operation "02".
    m_pending = QStringLiteral("99");
    openConfirm(t(QStringLiteral("remove")),
                zone() == 0 ? t(QStringLiteral("all")) + QLatin1Char(' ') +
                                  t(QStringLiteral("sensor")) + QStringLiteral(" ?")
                            : t(QStringLiteral("zone")) + QStringLiteral(" %1 ?").arg(zone()));
}

void setting_page_1_zone::timeoutAlert() {
    // The first zone page alone titles this alert with fixed words.
    if (zone() == 1)
        app().alerts().show(QStringLiteral("Message"), t(QStringLiteral("response_time_out")),
                            {QStringLiteral("OK")}, {});
    else
        app().alert("response_time_out"_tk);
}

void setting_page_1_zone::yes() {
    if (!confirmOpen()) return;
    const QString op = m_pending;
    const int row = m_selectedRow;
    const QString frame = op == QLatin1String("99")
                              ? QStringLiteral("6003") + zoneByte() + QStringLiteral("FF02")
                              : QStringLiteral("6003") + zoneByte() + zones::rowByte(row) + op;
    write(frame, 5, [this] {
        app().manageTime();
        // This panel's last report ends learn mode through the page hooks. Without one (the
        // install default, another panel's report) nothing would: the page would wait for a
        // sensor that the panel may never have been told to learn.
        redraw(snapshot::zones);
        if (m_learning) redrawRows();
        // Nothing is awaited any more: the tabs and the back arrow take touches at once.
        app().busy().hide();
        timeoutAlert();
    });
    if (op == QLatin1String("01")) {
        // A new sensor starts without the old one's name (the last zone's page keeps it).
        if (zone() != 5)
            app().cloud().updateSensorNickname(
                slotOf(row), QString(),
                [this](const ServiceAnswer&) { app().hooks().call(hook::setValueFunc_s1_nick); },
                this);
        enterLearn(row);
    }
    m_selectedRow = 0;
    closeConfirm();
}

void setting_page_1_zone::enterLearn(int row) {
    m_learning = true;
    m_learningRow = row;
    drawLearn();
    Q_EMIT stateChanged();
}

void setting_page_1_zone::drawLearn() {
    // These are the roles that redrawRows() sets again for every row; a role added here has to be
    // reset there too, or it would outlast learn mode.
    for (int r = 1; r <= rowCount(); ++r)
        rows()->set(r, {{QStringLiteral("mark"), false},
                        {QStringLiteral("plus"), r == m_learningRow},
                        {QStringLiteral("crossed"), r == m_learningRow},
                        {QStringLiteral("learning"), r == m_learningRow}});
}

void setting_page_1_zone::stopLearn() {
    // The row is copied for the callback, because m_learningRow may belong to another row by the
    // time the write gives up. The page leaves learn mode at once and returns to it only on a
    // timeout.
    const int row = m_learningRow;
    redrawRows();
    Q_EMIT stateChanged();
    write(QStringLiteral("6003FFFF00"), 3, [this, row] {
        // No answer: the panel is still learning.
        enterLearn(row);
        app().alert("response_time_out"_tk);
    });
}

} // namespace vigil

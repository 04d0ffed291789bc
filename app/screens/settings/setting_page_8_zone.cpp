/*
 * Shows and changes what the sensors in a zone do, and their nicknames. Rows are drawn from the
 * app state's lists: redrawSensors() fills labels and buttons, redrawActions() the chosen box and
 * the partial mark. A press is packed into a short text that release() unpacks; it then writes a
 * new action code at once or asks first and leaves the write to yes(). Changes are drawn before
 * the panel answers, and timeout() redraws the stored actions if no answer comes. Nicknames go to
 * the cloud service instead of the panel.
 */
#include "setting_page_8_zone.h"

#include "App.h"

namespace vigil {

namespace {
const QStringList kRoles{QStringLiteral("label"), QStringLiteral("actions"), QStringLiteral("nick"),
                         QStringLiteral("box"), QStringLiteral("partial")};
} // namespace

// Zone 0 is the page that lists all slots in one; the other zones have eight rows each.
setting_page_8_zone::setting_page_8_zone(App& app, int zone)
    : ZonePage(app, QStringLiteral("8"), zone, 4, zone == 0 ? zones::kSlots : 8, kRoles) {}

QString setting_page_8_zone::rowNumber(int row) const {
    return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
}

QString setting_page_8_zone::actionOf(int row) const {
    // Slots count from 1 and the list from 0. A slot without a stored action reads as 01.
    return app().state()._action_FF.value(slotOf(row) - 1, QStringLiteral("01"));
}

void setting_page_8_zone::setUp() {
    hook(zone() == 0 ? hook::setValueFunc_s8_zoneFF : hook::setValueFunc_s8_zone(zone()),
         [this](const QStringList&) { redrawSensors(); });
    hook(zone() == 0 ? hook::setValueFunc_s8_actionFF : hook::setValueFunc_s8_action(zone()),
         [this](const QStringList&) { redrawActions(); });
    // Until an answer (stored or fresh) comes, rows show only their nickname buttons.
    for (int row = 1; row <= rowCount(); ++row)
        rows()->set(row, {{QStringLiteral("label"), QString()},
                          {QStringLiteral("actions"), false},
                          {QStringLiteral("nick"), true},
                          {QStringLiteral("box"), -1},
                          {QStringLiteral("partial"), false}});
    // The higher zones have their hooks by now and leave the questions to the last page built, so
    // the panel is asked once for the whole family.
    if (zone() > 1) {
        createNextLower();
        return;
    }
    redraw(snapshot::zones);
    send(QStringLiteral("E101FF"));
    redraw(snapshot::actions);
    later(1000, QStringLiteral("settingsRead"), [this] { send(QStringLiteral("E202FFFF")); });
    app().busy()._spin_spin_spin(1);
    // Once the nicknames are in, the labels must be drawn again. The FF page redraws itself; page
    // 1 calls the hooks of all four zones, since the higher pages fetch nothing themselves.
    auto getNick = [this] {
        zones::getNick(app(), this, [this] {
            const QString page = app().state()._nowPage;
            if (page == page::setting_page_8_zone_FF) {
                app().hooks().call(hook::setValueFunc_s8_zoneFF);
            } else if (page == page::setting_page_8_zone_1) {
                for (int z = 1; z <= 4; ++z)
                    app().hooks().call(hook::setValueFunc_s8_zone(z));
            }
        });
    };
    getNick();
    // nickOk() calls this hook after a successful change, which fetches the names again.
    hook(hook::setValueFunc_s8_nick, [getNick](const QStringList&) { getNick(); });
}

void setting_page_8_zone::redrawSensors() {
    const AppState& s = app().state();
    for (int row = 1; row <= rowCount(); ++row) {
        const int slot = slotOf(row);
        // A slot missing from the list counts as 00.
        const QString code = s._zone_FF.value(slot - 1, QStringLiteral("00"));
        const bool taken = zones::occupied(code);
        const QString key = zones::typeKey(code);
        // A type the app does not know shows as taken, under the bare row label.
        const QString label = zones::slotLabel(
            rowNumber(row), code, key.isEmpty() ? QString() : t(key), s._nick_FF.value(slot - 1));
        rows()->set(row, {{QStringLiteral("label"), label},
                          {QStringLiteral("actions"), taken && zones::hasActions(code)},
                          {QStringLiteral("nick"), taken}});
    }
}

void setting_page_8_zone::redrawActions() {
    for (int row = 1; row <= rowCount(); ++row)
        drawAction(row, actionOf(row));
}

void setting_page_8_zone::drawAction(int row, const QString& code) {
    const QChar action = code.size() == 2 ? code.at(1) : QChar();
    // The second digit picks the box and the first the partial mark: 12 gives box 2 with partial
    // on, 01 gives box 1 with partial off. A code that is not two characters long gives -1, which
    // also keeps code.at(0) below from being reached on an empty text.
    const int box =
        action >= QLatin1Char('0') && action <= QLatin1Char('2') ? action.digitValue() : -1;
    QVariantMap values{{QStringLiteral("box"), box}};
    // Only the known codes say on or partial; any other leaves the box as it was.
    if (box >= 0 && code.at(0) == QLatin1Char('0')) values.insert(QStringLiteral("partial"), false);
    if (box >= 0 && code.at(0) == QLatin1Char('1')) values.insert(QStringLiteral("partial"), true);
    rows()->set(row, values);
}

void setting_page_8_zone::pressAction(int row, int box) {
    if (row < 1 || row > rowCount() || box < 1 || box > 3) return;
    // One digit for the control and two for the row: box 2 in row 7 becomes 207. Control 4 is the
    // partial button.
    beginTouch(QString::number(box) + rowNumber(row));
}

void setting_page_8_zone::pressOnPartial(int row) {
    if (row < 1 || row > rowCount()) return;
    beginTouch(QStringLiteral("4") + rowNumber(row));
}

void setting_page_8_zone::timeout() {
    app().manageTime();
    redraw(snapshot::actions);
    app().alert("response_time_out"_tk);
}

void setting_page_8_zone::release() {
    const QString selection = endTouch();
    // A selection that is not three characters long, or one made while a dialog is open, is
    // dropped.
    if (selection.size() != 3 || confirmOpen() || nickOpen()) return;
    if (!mayWrite()) return;
    const int control = selection.left(1).toInt();
    const int row = selection.mid(1).toInt();
    const QString code = actionOf(row);
    if (control <= 3) {
        // The first digit of the stored code is kept, so choosing a box leaves partial alone: with
        // 12 stored, control 2 sends 11.
        write(QStringLiteral("6203") + zoneByte() + zones::rowByte(row) + code.left(1) +
                  QString::number(control - 1),
              5, [this] { timeout(); });
        rows()->set(row, {{QStringLiteral("box"), control - 1}});
        return;
    }
    // Kept for yes(), which has no row of its own to go by.
    m_confirmRow = row;
    openConfirm(QString(), t(code.startsWith(QLatin1Char('0'))
                                 ? QStringLiteral("setting_menu_list_8_disable")
                                 : QStringLiteral("setting_menu_list_8_enable")) +
                               QStringLiteral("  ") + t(QStringLiteral("sensor")) +
                               QLatin1Char('?'));
}

void setting_page_8_zone::yes() {
    if (!confirmOpen() || m_confirmRow == 0) return;
    // Taking the row out makes a second yes do nothing.
    const int row = std::exchange(m_confirmRow, 0);
    const QString code = actionOf(row);
    const QString first =
        code.startsWith(QLatin1Char('0')) ? QStringLiteral("1") : QStringLiteral("0");
    // Flips the first digit and keeps the action: 02 becomes 12, and 12 becomes 02.
    write(QStringLiteral("6203") + zoneByte() + zones::rowByte(row) + first + code.mid(1, 1), 5,
          [this] { timeout(); });
    rows()->set(row, {{QStringLiteral("partial"), first == QLatin1String("1")}});
    closeConfirm();
}

QString setting_page_8_zone::nickLabel() const {
    if (m_nickRow == 0) return {};
    // Row 3 reads S3 on the page of zone 0 and Z2S3 in zone 2.
    return (zone() == 0 ? QStringLiteral("S") : QStringLiteral("Z%1S").arg(zone())) +
           QString::number(m_nickRow) + QStringLiteral("暱稱：");
}

void setting_page_8_zone::openNick(int row) {
    if (row < 1 || row > rowCount() || nickOpen() || confirmOpen()) return;
    if (!mayWrite()) return;
    m_nickRow = row;
    m_nickText = app().state()._nick_FF.value(slotOf(row) - 1);
    Q_EMIT nickChanged();
}

// Drops control characters and line breaks, so the name stays on one line. Filtering comes before
// the cut, so dropped characters do not use up the length.
QString setting_page_8_zone::keep(const QString& typed) const {
    QString line;
    for (const QChar c : typed)
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control &&
            c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            line += c;
    line.truncate(zones::kNicknameMax);
    // Never half a character.
    if (!line.isEmpty() && line.back().isHighSurrogate()) line.chop(1);
    return line;
}

void setting_page_8_zone::nickOk(const QString& text) {
    if (!nickOpen()) return;
    // Taken now, because nickCancel() below clears the row.
    const int slot = slotOf(m_nickRow);
    app().cloud().updateSensorNickname(
        slot, keep(text),
        [this](const ServiceAnswer& answer) {
            // A refused name leaves the old one on the page and says why.
            if (const auto error = zones::serviceError(answer)) {
                app().alertText(*error);
                return;
            }
            app().hooks().call(hook::setValueFunc_s8_nick);
        },
        this);
    send(QStringLiteral("E202FFFF"));
    // The editor closes without waiting for the service; a refusal shows up later as an alert.
    nickCancel();
}

void setting_page_8_zone::nickCancel() {
    if (!nickOpen()) return;
    m_nickRow = 0;
    m_nickText.clear();
    Q_EMIT nickChanged();
}

} // namespace vigil

#include "setting_page_2.h"

#include "App.h"

#include <cmath>

namespace vigil {

namespace {
const QString kAuto = QStringLiteral("Auto");
const QString kDefaultZone = QStringLiteral("Default");
// Write commands of the three delays.
const char* const kDelayCodes[3] = {"0101", "0201", "0301"};
// The delays by the screen's own names, for their not-read-yet and on-their-way looks.
const QString kDelayNames[3] = {QStringLiteral("exit"), QStringLiteral("entry"),
                                QStringLiteral("alarm")};

// Gives two digits for 0 to 255, such as "05" for 5; a larger value would lengthen the frame, so
// callers keep to that range.
QString hex2(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The leading zero is more than looks: picked labels are joined into the time string, and dayIn()
// compares them as text.
QStringList numbered(int from, int to) {
    QStringList labels;
    for (int i = from; i <= to; ++i)
        labels << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return labels;
}

QStringList placeholders() {
    return {QStringLiteral("YYYY,"), QStringLiteral("MM,"), QStringLiteral("DD,"),
            QStringLiteral("hh:"),   QStringLiteral("mm:"), QStringLiteral("ss"),
            QStringLiteral("AM")};
}

QString marker(const QString& hour) {
    return hour.toInt() > 12 ? QStringLiteral("PM") : QStringLiteral("AM");
}
} // namespace

// ---------------------------------------------------------------- setting_page_2

setting_page_2::setting_page_2(App& app) : SettingsScreen(app, page::setting_page_2) {}

bool setting_page_2::relayOffered() const {
    return app().state()._myStatus == QLatin1String("master");
}

QVariantList setting_page_2::delays() const {
    return {m_delays[0], m_delays[1], m_delays[2]};
}

QStringList setting_page_2::delayTexts() const {
    QStringList texts;
    for (int k = 0; k < 3; ++k) {
        const QString seconds = QString::number(m_delays[k]) + QLatin1Char('s');
        if (isPending(kDelayNames[k]))
            texts << seconds + QStringLiteral(" · ") + app().text("change_pending"_tk);
        else
            texts << (isUnread(kDelayNames[k]) ? app().text("not_read_yet"_tk) : seconds);
    }
    return texts;
}

void setting_page_2::showUnread(const QString&) {
    Q_EMIT delaysChanged();
}

QVariantList setting_page_2::percents() const {
    return {m_percent[0], m_percent[1], m_percent[2]};
}

void setting_page_2::setUp() {
    m_nowUTC = QStringLiteral("80");
    m_panelZone.clear();
    setSource(None);
    m_waiting = false;
    m_setTimeValue = {QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("0000"),
                      QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")};
    rebuildTimeStr();
    m_labels = placeholders();
    m_textUTC = kDefaultZone;
    declareSettings({kDelayNames[0], kDelayNames[1], kDelayNames[2]});
    connect(this, &SettingsScreen::lookChanged, this, &setting_page_2::delaysChanged,
            Qt::UniqueConnection);
    hook(hook::setValueFunc_s2, [this](const QStringList& args) { onAnswer(args); });
    hook(hook::setValueFunc_s2_picked, [this](const QStringList& args) { onPicked(args); });
    redraw(snapshot::delays);
    read(QStringLiteral("8000"), kReadDelayMs);
}

void setting_page_2::show() {
    // The flag is set only on the way to a picker, so the first showing after creation has nothing
    // to restore.
    if (!m_toPicker) return;
    // Back from a picker: answers are routed here again, and the countdown shows here again.
    m_toPicker = false;
    app().state()._nowPage = pageName();
    startCountdown();
}

void setting_page_2::hide() {
    // The screen is kept only for its pickers; leaving it any other way discards it.
    if (!m_toPicker) app().screens().discard(name());
}

void setting_page_2::back() {
    // With the flag cleared, hide() discards the screen instead of keeping it for a picker.
    m_toPicker = false;
    SettingsScreen::back();
}

void setting_page_2::leaveFor(const QString& screen) {
    // Set before the change of screen, since hide() would otherwise discard the screen the picker
    // has to return to. If the change is refused the flag is taken back, or a later exit would
    // keep the screen in memory.
    m_toPicker = true;
    if (!app().screens().goTo(screen, Transition::SlideLeft)) m_toPicker = false;
}

void setting_page_2::setSource(int source) {
    m_source = source;
    // A box the user just touched has its state already; the other one follows.
    m_phoneCheck.setState(source == PhoneTime);
    m_relayCheck.setState(source == RelayTime);
    Q_EMIT sourceChanged();
}

void setting_page_2::tapPhoneTime() {
    // A tap on the source already chosen switches it off, and choosing one source releases the
    // other.
    setSource(m_source == PhoneTime ? None : PhoneTime);
}

void setting_page_2::tapRelayTime() {
    if (!relayOffered()) {
        // The touched box has already changed by itself; setting the unchanged source again puts
        // it back.
        setSource(m_source);
        return;
    }
    setSource(m_source == RelayTime ? None : RelayTime);
}

void setting_page_2::openPicker(int which) {
    if (which == 1) leaveFor(page::setting_page_2_dateSet);
    if (which == 2) leaveFor(page::setting_page_2_timeSet);
    if (which == 3 && relayOffered()) leaveFor(page::setting_page_2_utcSet);
}

void setting_page_2::sendPressed() {
    // The press only explains why nothing will happen; the sending itself waits for the release,
    // which stays silent when read-only.
    if (readOnly()) app().alert("read_only"_tk);
}

void setting_page_2::sendReleased() {
    if (readOnly()) return;
    if (m_source == PhoneTime) {
        const QString digits =
            app().platform().localTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        showDateTime(digits);
        send(QStringLiteral("0007") + digits);
    } else if (m_source == RelayTime) {
        app().sendMessage(app().state()._myID + kBroadcast + QStringLiteral("800100"));
        // This flag makes onAnswer() take the next broadcast clock answer as the relay's time
        // rather than as something to display.
        m_waiting = true;
        app().busy()._spin_spin_spin(1);
    }
}

void setting_page_2::sliderBegan(int k) {
    if (k < 0 || k > 2) return;
    // The permission is settled once, at the start of the drag; without it the moves and the end
    // of this touch are ignored.
    m_touched[k] = mayWrite();
}

void setting_page_2::sliderMoved(int k, int percent) {
    if (k < 0 || k > 2 || !m_touched[k] || readOnly()) return;
    m_delays[k] = secondsAt(percent);
    // The finger's percent is kept instead of one worked back from the seconds. At 3 percent the
    // delay snaps to 5 seconds, which setDelay() would show as 2 percent, and the knob would jump
    // under the finger.
    m_percent[k] = std::clamp(percent, 0, 100);
    Q_EMIT delaysChanged();
}

void setting_page_2::sliderEnded(int k) {
    if (k < 0 || k > 2 || !m_touched[k]) return;
    m_touched[k] = false;
    if (readOnly()) return;
    write(QLatin1String(kDelayCodes[k]) + hex2(m_delays[k]), kSliderTurns,
          [this] {
              app().manageTime();
              // Back to what the panel last reported; a delay it never reported says so.
              for (int i = 0; i < 3; ++i)
                  if (!isUnread(kDelayNames[i])) setDelay(i, m_confirmed[i]);
              redraw(snapshot::delays);
              app().alert("response_time_out"_tk);
          },
          {kDelayNames[k]});
}

void setting_page_2::setDelay(int k, int seconds) {
    m_delays[k] = seconds;
    // Rounding to the nearest percent keeps the snapped values stable: 60 seconds show as 24
    // percent, and secondsAt(24) is 60 again.
    m_percent[k] = int(std::lround(seconds * 100.0 / 255.0));
    Q_EMIT delaysChanged();
}

void setting_page_2::onAnswer(const QStringList& args) {
    const QString kind = args.value(0);
    const QString value = args.value(1);
    if (kind == QLatin1String("1")) {
        showDateTime(value.left(14));
        showDrift(value.left(14));
    } else if (kind == QLatin1String("9")) {
        // Only the relay's own clock answers the relay-time question; the panel's clock
        // answer to the opening read must not be sent back to it as the relay's.
        if (m_waiting && args.value(2) == kBroadcast) {
            onRelayTime(value);
            return;
        }
        send(QStringLiteral("810103"));
        showDateTime(value.left(14));
        // The relay keeps UTC: only the panel's own clock says how far off the panel is, in
        // the zone the panel says it keeps.
        if (args.value(2) != kBroadcast) {
            m_panelZone = value.mid(14, 2);
            showDrift(value.left(14));
        }
        if (const auto label = zoneLabelOf(value.mid(14, 2))) {
            m_textUTC = *label;
            Q_EMIT labelsChanged();
        }
    } else if (kind == QLatin1String("2") || kind == QLatin1String("3") ||
               kind == QLatin1String("4")) {
        bool ok = false;
        const int seconds = value.toInt(&ok);
        if (!ok || seconds < 0 || seconds > 255) return;
        const int k = kind.toInt() - 2;
        m_confirmed[k] = seconds;
        setDelay(k, seconds);
        confirmSetting(kDelayNames[k]);
    }
}

void setting_page_2::onRelayTime(const QString& data) {
    // Cleared before the checks, so that a bad answer also ends the wait and the next broadcast is
    // treated normally.
    m_waiting = false;
    const QString digits = data.left(14);
    const QDateTime relay = realDateTime(digits);
    if (!relay.isValid()) {
        app().alert("setting_menu_list_2_relay_time_bad"_tk);
        return;
    }
    // The relay's time is UTC, so the phone's distance from it in hours is the zone: 14:05 on the
    // phone against 12:05 gives +2.
    const int offset = offsetHours(app().platform().localTime(), relay);
    m_textUTC = (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                QString::number(std::abs(offset));
    Q_EMIT labelsChanged();
    QString zone = m_nowUTC;
    // A zone picked by the user goes out as it is; only Auto uses the computed offset. An offset
    // that has no zone byte stops here, before either message is sent.
    if (m_nowUTC == QLatin1String("80")) {
        const auto own = zoneByteOf(offset);
        if (!own) {
            app().alert("setting_menu_list_2_zone_bad"_tk);
            return;
        }
        zone = *own;
    }
    // The panel gets time and zone in one message, for example "0008", "20250309120500" and "02";
    // the broadcast that follows carries the zone alone.
    send(QStringLiteral("0008") + digits + zone);
    app().sendMessage(app().state()._myID + kBroadcast + QStringLiteral("8001") + zone);
}

void setting_page_2::showDateTime(const QString& digits) {
    // The digits are yyyyMMddHHmmss, so the hour starts at position 8. This changes only the
    // labels, not the values collected from the pickers.
    const QString hour = digits.mid(8, 2);
    m_labels = {digits.mid(0, 4) + QLatin1Char(','),
                digits.mid(4, 2) + QLatin1Char(','),
                digits.mid(6, 2) + QLatin1Char(','),
                hour + QLatin1Char(':'),
                digits.mid(10, 2) + QLatin1Char(':'),
                digits.mid(12, 2),
                marker(hour)};
    Q_EMIT labelsChanged();
}

void setting_page_2::showDrift(const QString& digits) {
    // Taken as the answer arrives: the panel read its clock a moment ago. A date alone ("0007")
    // is read in the zone of the panel's last clock report; before one there is no line.
    const auto drift = driftSeconds(digits, m_panelZone, app().platform().localTime());
    if (drift == m_drift) return;
    m_drift = drift;
    Q_EMIT driftChanged();
}

QString setting_page_2::drift() const {
    return m_drift ? driftText(app(), *m_drift) : QString();
}

bool setting_page_2::clockOff() const {
    // Uses the same limit as driftText(), so the clock counts as off exactly when the text does
    // not say it is on time.
    return m_drift && std::abs(*m_drift) > kOnTimeSeconds;
}

void setting_page_2::onPicked(const QStringList& args) {
    const QString kind = args.value(0);
    // The size is checked along with the kind because the entries are then read by index; anything
    // else returns without touching the labels.
    if (kind == QLatin1String("date") && args.size() == 4) {
        const QString &year = args[1], &month = args[2], &day = args[3];
        m_labels[0] = year + QLatin1Char(',');
        m_labels[1] = month + QLatin1Char(',');
        m_labels[2] = day + QLatin1Char(',');
        m_setTimeValue[0] = month;
        m_setTimeValue[1] = day;
        m_setTimeValue[2] = year;
    } else if (kind == QLatin1String("time") && args.size() == 4) {
        const QString &hour = args[1], &minute = args[2], &second = args[3];
        m_labels[3] = hour + QLatin1Char(':');
        m_labels[4] = minute + QLatin1Char(':');
        m_labels[5] = second;
        m_labels[6] = marker(hour);
        m_setTimeValue[3] = hour;
        m_setTimeValue[4] = minute;
        m_setTimeValue[5] = second;
    } else if (kind == QLatin1String("zone") && args.size() == 2) {
        const QString& label = args[1];
        m_nowUTC = setting_page_2_utcSet::zoneChoiceOf(label);
        m_textUTC = label == kAuto ? kDefaultZone : QStringLiteral("UTC") + label;
    } else {
        return;
    }
    rebuildTimeStr();
    Q_EMIT labelsChanged();
}

void setting_page_2::rebuildTimeStr() {
    const QStringList& v = m_setTimeValue;
    // Puts the year first, although it is stored third: month "03", day "09", year "2025" and
    // 14:05:00 become "20250309140500".
    m_timeStrReady = v[2] + v[0] + v[1] + v[3] + v[4] + v[5];
}

int setting_page_2::secondsAt(int percent) {
    // Whole percents cannot reach the round delays exactly: 24 percent is 61 and 47 percent is
    // 119, so the cases below snap them to 60 and 120. Zero becomes 1, so the slider never yields
    // a delay of 0.
    const int whole = std::clamp(percent, 0, 100) * 255 / 100;
    switch (whole) {
    case 0:
        return 1;
    case 5:
        return 3;
    case 7:
        return 5;
    case 61:
        return 60;
    case 119:
        return 120;
    case 181:
        return 180;
    case 239:
        return 240;
    default:
        return whole;
    }
}

std::optional<QString> setting_page_2::zoneByteOf(int offsetHours) {
    // The limits also keep the amount to a single hex digit: -5 gives "85", 10 gives "0A" and 14
    // gives "0E".
    if (offsetHours < -12 || offsetHours > 14) return std::nullopt;
    return QString(offsetHours < 0 ? QLatin1Char('8') : QLatin1Char('0')) +
           QString::number(std::abs(offsetHours), 16).toUpper();
}

int setting_page_2::offsetHours(const QDateTime& phone, const QDateTime& utc) {
    int offset = phone.time().hour() - utc.time().hour();
    const int days = phone.date().day() - utc.date().day();
    // A day step of 1 means that the phone is already on the next day: 01:00 against 23:00 is 1 -
    // 23 + 24 = 2. A step below -1 is the same case across the end of a month, such as the 1st
    // against the 31st; the next line mirrors both.
    if (days == 1 || days < -1) offset += 24;
    if (days == -1 || days > 1) offset -= 24;
    return offset;
}

QDateTime setting_page_2::realDateTime(const QString& digits) {
    if (digits.size() != 14) return {};
    // Each character is tested because toInt() would also accept signs and surrounding spaces.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    const QTime time(digits.mid(8, 2).toInt(), digits.mid(10, 2).toInt(),
                     digits.mid(12, 2).toInt());
    // QDateTime would take an invalid time as the start of the day.
    if (!date.isValid() || !time.isValid()) return {};
    // UTC serves as a neutral scale without summer-time gaps; the digits themselves may be the
    // panel's local time.
    return QDateTime(date, time, Qt::UTC);
}

std::optional<int> setting_page_2::zoneHoursOf(const QString& zoneByte) {
    if (zoneByte.size() != 2) return std::nullopt;
    bool ok = false;
    const int hours = zoneByte.mid(1).toInt(&ok, 16);
    if (!ok) return std::nullopt;
    if (zoneByte[0] == QLatin1Char('0')) return hours;
    // "80" is the app's Auto, never a zone a panel keeps.
    if (zoneByte[0] == QLatin1Char('8') && hours > 0) return -hours;
    return std::nullopt;
}

std::optional<QDateTime> setting_page_2::panelInstant(const QString& digits,
                                                      const QString& zoneByte) {
    const QDateTime wall = realDateTime(digits);
    const auto hours = zoneHoursOf(zoneByte);
    if (!wall.isValid() || !hours) return std::nullopt;
    // The panel's wall clock runs its zone's hours ahead of UTC (behind, west of it). The zone
    // is a fixed offset: the panel knows nothing of summer time.
    return wall.addSecs(-qint64(*hours) * 3600);
}

std::optional<qint64> setting_page_2::driftSeconds(const QString& digits, const QString& zoneByte,
                                                   const QDateTime& now) {
    const auto panel = panelInstant(digits, zoneByte);
    if (!panel || !now.isValid()) return std::nullopt;
    // Moments, not wall times, so the phone's own zone plays no part; the phone's to the whole
    // second, as the panel's.
    return panel->toSecsSinceEpoch() - now.toSecsSinceEpoch();
}

QString setting_page_2::driftText(const App& app, qint64 seconds) {
    constexpr qint64 kMinute = 60, kHour = 60 * kMinute, kDay = 24 * kHour;
    if (std::abs(seconds) <= kOnTimeSeconds) return app.text("setting_menu_list_2_drift_onTime"_tk);
    const qint64 s = std::abs(seconds);
    // Two units at most; past an hour the seconds are the answer's travel, not the clock's.
    QStringList parts;
    const auto add = [&](TextKey unit, qint64 n) {
        // A zero part is left out, so exactly three minutes show without seconds.
        if (n > 0) parts << app.text(unit).arg(n);
    };
    // Below an hour the value is exact; above it is rounded, which can carry into the next unit.
    // 5400 seconds give 1 hour and 30 minutes, while 86370 round to 1440 minutes, a full day, and
    // so take the last branch and show as one day.
    if (s < kHour) {
        add("setting_menu_list_2_drift_min"_tk, s / kMinute);
        add("setting_menu_list_2_drift_s"_tk, s % kMinute);
    } else if (const qint64 minutes = (s + kMinute / 2) / kMinute; minutes < kDay / kMinute) {
        add("setting_menu_list_2_drift_h"_tk, minutes / 60);
        add("setting_menu_list_2_drift_min"_tk, minutes % 60);
    } else {
        const qint64 hours = (s + kHour / 2) / kHour;
        add("setting_menu_list_2_drift_d"_tk, hours / 24);
        add("setting_menu_list_2_drift_h"_tk, hours % 24);
    }
    // The amount never breaks over two lines.
    const QString amount = parts.join(QLatin1Char(' ')).replace(QLatin1Char(' '), QChar::Nbsp);
    return app
        .text(seconds > 0 ? "setting_menu_list_2_drift_ahead"_tk
                          : "setting_menu_list_2_drift_behind"_tk)
        .arg(amount);
}

std::optional<QString> setting_page_2::zoneLabelOf(const QString& zoneByte) {
    if (zoneByte.size() != 2) return std::nullopt;
    bool ok = false;
    // The first character is the sign and the second the hours in hex: "0A" reads as "UTC+10" and
    // "85" as "UTC-5".
    const int hours = zoneByte.mid(1).toInt(&ok, 16);
    if (!ok) return std::nullopt;
    if (zoneByte[0] == QLatin1Char('0')) return QStringLiteral("UTC+") + QString::number(hours);
    if (zoneByte[0] == QLatin1Char('8')) return QStringLiteral("UTC-") + QString::number(hours);
    return std::nullopt; // "FF" (no zone set) and bytes that are no zone
}

// ---------------------------------------------------------------- pickers

ClockPicker::ClockPicker(App& app, QString name, QStringList headers, QStringList spoken,
                         QString lead)
    : SettingsScreen(app, std::move(name)), m_headers(std::move(headers)),
      m_spoken(std::move(spoken)), m_lead(std::move(lead)) {}

void ClockPicker::addWheel(QStringList labels, int startIndex, qreal width, const QString& align) {
    MyPickerWheel::Options options;
    options.labels = std::move(labels);
    options.startIndex = startIndex;
    options.width = width;
    options.height = kWheelHeight;
    options.align = align;
    // The order of the calls fixes the index by which ok() later reads each wheel.
    m_wheels << new MyPickerWheel(app().scheduler(), options, this);
}

void ClockPicker::hide() {
    // Left for anywhere but the clock screen (the main menu, sign-in): the clock screen goes too.
    if (!m_returning) app().screens().discard(page::setting_page_2);
}

void ClockPicker::back() {
    // Set first, because hide() would otherwise discard the very screen this returns to; a refused
    // change resets it.
    m_returning = true;
    if (!app().screens().goTo(page::setting_page_2, Transition::SlideRight)) m_returning = false;
}

void ClockPicker::pick(const QStringList& args) {
    // The values are handed over before the way back starts, so the clock screen already has them
    // when it is shown again.
    app().hooks().call(hook::setValueFunc_s2_picked, args);
    back();
}

setting_page_2_dateSet::setting_page_2_dateSet(App& app)
    : ClockPicker(app, page::setting_page_2_dateSet,
                  {QStringLiteral("YYYY"), QStringLiteral("MM,"), QStringLiteral("DD,")},
                  {app.text("a11y_year"_tk), app.text("a11y_month"_tk), app.text("a11y_day"_tk)}) {
    addWheel(yearsAround(app.platform().localTime().date().year()), 1, 130,
             QStringLiteral("center"));
    addWheel(numbered(1, 12), 1, 100, QStringLiteral("center"));
    addWheel(numbered(1, 31), 1, 100, QStringLiteral("center"));
}

QString setting_page_2_dateSet::title() const {
    return app().text("setting_menu_list_2_setDate"_tk);
}

QStringList setting_page_2_dateSet::yearsAround(int year) {
    QStringList years;
    // Ten years on either side make 21 labels, for 2025 those from 2015 to 2035.
    for (int y = year - 10; y <= year + 10; ++y)
        years << QString::number(y);
    return years;
}

QString setting_page_2_dateSet::dayIn(const QString& year, const QString& month,
                                      const QString& day) {
    const int y = year.toInt();
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    QString last = QStringLiteral("31");
    if (month == QLatin1String("04") || month == QLatin1String("06") ||
        month == QLatin1String("09") || month == QLatin1String("11"))
        last = QStringLiteral("30");
    else if (month == QLatin1String("02"))
        last = leap ? QStringLiteral("29") : QStringLiteral("28");
    // The day wheel offers 31 days for every month, so the excess is cut here: "31" in February
    // 2024 becomes "29". Comparing as text works because both sides have two digits.
    return day > last ? last : day;
}

void setting_page_2_dateSet::ok() {
    const QString year = wheel(0)->getValue();
    const QString month = wheel(1)->getValue();
    pick({QStringLiteral("date"), year, month, dayIn(year, month, wheel(2)->getValue())});
}

setting_page_2_timeSet::setting_page_2_timeSet(App& app)
    : ClockPicker(
          app, page::setting_page_2_timeSet,
          {QStringLiteral("hh:"), QStringLiteral("mm:"), QStringLiteral("ss")},
          {app.text("a11y_hour"_tk), app.text("a11y_minute"_tk), app.text("a11y_second"_tk)}) {
    // The hours run 01 to 24: the panel's own wheel has never had a 00.
    addWheel(numbered(1, 24), 1, 100, QStringLiteral("center"));
    addWheel(numbered(0, 59), 1, 100, QStringLiteral("center"));
    addWheel(numbered(0, 59), 1, 100, QStringLiteral("center"));
}

QString setting_page_2_timeSet::title() const {
    return app().text("setting_menu_list_2_setTime"_tk);
}

void setting_page_2_timeSet::ok() {
    pick(
        {QStringLiteral("time"), wheel(0)->getValue(), wheel(1)->getValue(), wheel(2)->getValue()});
}

setting_page_2_utcSet::setting_page_2_utcSet(App& app)
    : ClockPicker(app, page::setting_page_2_utcSet, {},
                  {app.text("setting_menu_list_2_setUTC"_tk) + QStringLiteral(" %1")},
                  QStringLiteral("UTC")) {
    addWheel(zoneLabels(), 13, 160, QStringLiteral("left"));
}

QString setting_page_2_utcSet::title() const {
    return app().text("setting_menu_list_2_setUTC"_tk);
}

QStringList setting_page_2_utcSet::zoneLabels() {
    QStringList labels;
    // The list runs from -12 to -1, then Auto, then +0 to +12; there is no "-0", so no label
    // collides with the byte for Auto.
    for (int h = 12; h >= 1; --h)
        labels << QStringLiteral("-%1").arg(h);
    labels << kAuto;
    for (int h = 0; h <= 12; ++h)
        labels << QStringLiteral("+%1").arg(h);
    return labels;
}

QString setting_page_2_utcSet::zoneChoiceOf(const QString& label) {
    if (label == kAuto || label.size() < 2) return QStringLiteral("80");
    const QString sign =
        label.startsWith(QLatin1Char('-')) ? QStringLiteral("8") : QStringLiteral("0");
    // The label's sign turns into the first digit and its hours into hex: "-5" gives "85" and
    // "+10" gives "0A".
    return sign + QString::number(label.mid(1).toInt(), 16).toUpper();
}

void setting_page_2_utcSet::ok() {
    pick({QStringLiteral("zone"), wheel(0)->getValue()});
}

} // namespace vigil

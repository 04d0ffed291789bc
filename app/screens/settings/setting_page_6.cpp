#include "setting_page_6.h"

#include "App.h"

namespace vigil {

namespace {
const QString kMode = QStringLiteral("mode");
const QString kRingTime = QStringLiteral("ringTime");
} // namespace

setting_page_6::setting_page_6(App& app) : SettingsScreen(app) {}

int setting_page_6::ringTimeOf(int percent) {
    return qMax(1, std::clamp(percent, 0, 100) * 15 / 100);
}

int setting_page_6::percentOf(int ringTime) {
    // The inverse of ringTimeOf rounded up, so that the value shown is the value sent.
    return std::clamp((ringTime * 100 + 14) / 15, 0, 100);
}

void setting_page_6::setUp() {
    hook(hook::setValueFunc_s6,
         [this](const QStringList& args) { setValueFunc_s6(args.value(0), args.value(1)); });
    declareSettings({kMode, kRingTime});
    // No mode is shown before the panel reports one; the ring time is asked at once.
    send(QStringLiteral("9900"));
    redraw(QStringList{snapshot::sirenMode, snapshot::sirenTime});
    read(QStringLiteral("9800"), kReadDelayMs);
}

void setting_page_6::setValueFunc_s6(const QString& kind, const QString& value) {
    if (kind == QLatin1String("1")) {
        // Every mode answer is followed by the ring-time question.
        send(QStringLiteral("9900"));
        if (value == QLatin1String("01") || value == QLatin1String("02")) {
            m_mode = value;
            confirmSetting(kMode);
            Q_EMIT changed();
        }
    } else if (kind == QLatin1String("2")) {
        bool ok = false;
        const int seconds = value.toInt(&ok, 16);
        if (!ok) return;
        // The panel's value is what a release without movement keeps.
        m_held = std::clamp(seconds, 1, 15);
        m_confirmedRing = seconds;
        showRingTime(seconds);
        confirmSetting(kRingTime);
    }
}

void setting_page_6::showRingTime(int seconds) {
    m_ringTime = seconds;
    m_percent = percentOf(std::clamp(seconds, 0, 15));
    Q_EMIT changed();
}

void setting_page_6::chooseMode(const QString& mode) {
    if (mode != QLatin1String("01") && mode != QLatin1String("02")) return;
    if (!mayWrite()) return;
    if (isPending(kMode)) return; // one change at a time: the first one's answer decides
    write(QStringLiteral("1801") + mode, kTurns, Expiry::ReopenReplayAlert, {snapshot::sirenMode},
          {kMode});
    m_mode = mode;
    Q_EMIT changed();
}

void setting_page_6::showUnread(const QString& setting) {
    if (setting == kMode) m_mode.clear();
    // The slider goes back to where it rested before the panel said anything.
    if (setting == kRingTime) showRingTime(m_confirmedRing);
    Q_EMIT changed();
}

void setting_page_6::slideBegan() {
    mayWrite();
}

void setting_page_6::slideMoved(int percent) {
    if (readOnly()) return;
    m_held = ringTimeOf(percent);
    m_ringTime = m_held;
    m_percent = std::clamp(percent, 0, 100);
    Q_EMIT changed();
}

void setting_page_6::slideEnded() {
    if (readOnly()) {
        // The slider goes back to what the screen shows.
        Q_EMIT changed();
        return;
    }
    write(QStringLiteral("19010") + QString::number(m_held, 16).toUpper(), kTurns,
          Expiry::ReplayAlert, {snapshot::sirenTime}, {kRingTime});
    // The slider rests where the value it sent shows.
    showRingTime(m_held);
}

} // namespace vigil

/*
 * Switches for the panel's options and for repeated push messages, and the two screens that follow
 * from the alarm and push switches. Option switches are written to the panel as commands and come
 * back as answers through the hook setValueFunc_s3, while the push settings are read from and
 * saved to the cloud service. A switch or slider moves at once, but the last confirmed or saved
 * value is kept beside it, and a failed write puts that value back. The alarm and push screens
 * open only after the matching switch was accepted, or straight away from a covered row.
 */
#include "setting_page_3.h"

#include "App.h"

#include <QJsonObject>
#include <QPointer>

namespace vigil {

namespace {
// An option has two identities: writes name it by number, answers by position. The help option is
// written as "81" but answered at position 7, so the two must not be swapped.
struct Option {
    TextKey key;
    const char* number; // the panel's option number
    int position;       // its place in the options answer
};

// Every option in the options screen's order, then the alarm follow-up's three.
const Option kOptions[] = {
    {"setting_menu_list_3_speaker"_tk, "01", 1},    {"setting_menu_list_3_help"_tk, "81", 7},
    {"setting_menu_list_3_alarm"_tk, "03", 3},      {"setting_menu_list_3_chime"_tk, "82", 8},
    {"setting_menu_list_3_buzzer"_tk, "02", 2},     {"setting_menu_list_3_anti"_tk, "80", 6},
    {"setting_menu_list_3_windowDoor"_tk, "83", 9}, {"setting_menu_list_3_remoteOut"_tk, "04", 4},
    {"setting_menu_list_3_remoteType"_tk, "05", 5}, {"setting_menu_list_3_new_1"_tk, "06", 10},
    {"setting_menu_list_3_new_2"_tk, "07", 11},     {"setting_menu_list_3_new_3"_tk, "08", 12},
};

// Gives nullptr for a key outside the table. setting_page_3 skips such a key; the alarm follow-up
// relies on its three keys being in kOptions.
const Option* optionOf(QLatin1String key) {
    for (const Option& o : kOptions)
        if (o.key.name == key) return &o;
    return nullptr;
}

const QString kPushId = QStringLiteral("push");
const QString kAlarm = QStringLiteral("03");

// The service's error, if its answer is one: a JSON object whose code is not 200.
std::optional<QString> serviceError(const ServiceAnswer& answer) {
    if (!answer.isObject() || !answer.hasCode() || answer.code() == 200) return std::nullopt;
    // An error without a message still gives the user something to read: the code itself, such as
    // "500".
    return answer.msg().isEmpty() ? QString::number(answer.code()) : answer.msg();
}
} // namespace

// ---------------------------------------------------------------- shared by both option screens

OptionsScreen::OptionsScreen(App& app) : SettingsScreen(app, page::setting_page_3) {}

QString OptionsScreen::title() const {
    return app().text("setting_menu_list_3_title"_tk);
}

QVariantList OptionsScreen::rows() const {
    QVariantList list;
    for (OptionRow* r : m_rows)
        list << QVariant::fromValue(static_cast<QObject*>(r));
    return list;
}

// Rows are found by the id that addRow builds; nullptr when this screen has no such row.
OptionRow* OptionsScreen::row(const QString& id) const {
    for (OptionRow* r : m_rows)
        if (r->id() == id) return r;
    return nullptr;
}

// The order of calls is the order of the rows. Number "03" gives the id "opt03"; an empty number
// marks the push row, which the panel knows nothing of.
OptionRow* OptionsScreen::addRow(const QString& text, const QString& number, int position) {
    const QString id = number.isEmpty() ? kPushId : QStringLiteral("opt") + number;
    auto* r = new OptionRow(id, text, number, position, readOnly(), this);
    m_rows << r;
    return r;
}

// Takes one answer as position and value: {"7", "1"} turns the help row on, and a value other than
// "1" turns it off. Returns the row it changed, or nullptr for a missing or non-numeric position
// or one this screen doesn't show.
OptionRow* OptionsScreen::onOption(const QStringList& args) {
    bool ok = false;
    const int position = args.value(0).toInt(&ok);
    if (!ok) return nullptr;
    for (OptionRow* r : m_rows) {
        // The push row has position 0 and no number; the second test keeps an answer for position
        // 0 from switching it.
        if (r->position() != position || r->number().isEmpty()) continue;
        const bool on = args.value(1) == QLatin1String("1");
        r->confirmed = on;
        r->setOn(on);
        return r;
    }
    return nullptr;
}

// The command is 3002, the option number, then 01 for on or 02 for off: help on is "30028101". The
// row's confirmed value is left alone here, since only an answer taken by onOption may change it.
void OptionsScreen::writeOption(OptionRow* row, bool on) {
    write(QStringLiteral("3002") + row->number() +
              (on ? QStringLiteral("01") : QStringLiteral("02")),
          kTurns, [this] {
              app().manageTime();
              // Back to what the panel last confirmed, also before its first answer.
              for (OptionRow* r : m_rows)
                  if (!r->number().isEmpty()) r->setOn(r->confirmed);
              redraw(snapshot::options);
              app().alert("response_time_out"_tk);
          });
}

// ---------------------------------------------------------------- setting_page_3

setting_page_3::setting_page_3(App& app) : OptionsScreen(app) {}

// Chooses the rows by panel type: T01 has all nine, S01 and the other T types seven, the other S
// types five. "S02", for example, keeps speaker, alarm, chime, buzzer and windowDoor.
QStringList setting_page_3::rowsOf(const QString& type) {
    const QStringList full{"setting_menu_list_3_speaker",    "setting_menu_list_3_help",
                           "setting_menu_list_3_alarm",      "setting_menu_list_3_chime",
                           "setting_menu_list_3_buzzer",     "setting_menu_list_3_anti",
                           "setting_menu_list_3_windowDoor", "setting_menu_list_3_remoteOut",
                           "setting_menu_list_3_remoteType"};
    QStringList rows = full;
    auto drop = [&rows](std::initializer_list<const char*> names) {
        for (const char* n : names)
            rows.removeAll(QLatin1String(n));
    };
    if (type == QLatin1String("T01")) return rows;
    // The exact types must be tested before their first letter, or S01 would lose its two remote
    // rows as well.
    if (type == QLatin1String("S01")) {
        drop({"setting_menu_list_3_help", "setting_menu_list_3_anti"});
        return rows;
    }
    if (type.startsWith(QLatin1Char('S'))) {
        drop({"setting_menu_list_3_help", "setting_menu_list_3_anti",
              "setting_menu_list_3_remoteOut", "setting_menu_list_3_remoteType"});
        return rows;
    }
    if (type.startsWith(QLatin1Char('T'))) {
        drop({"setting_menu_list_3_remoteOut", "setting_menu_list_3_remoteType"});
        return rows;
    }
    // An unknown or empty type gets no rows, and setUp then leaves out the push row too.
    return {};
}

void setting_page_3::setUp() {
    m_alarmFollowUp = false;
    const QStringList keys = rowsOf(app().state()._myCustomerType);
    for (const QString& key : keys) {
        const Option* o = optionOf(QLatin1String(key.toLatin1()));
        if (!o) continue;
        OptionRow* r = addRow(app().text(o->key), QLatin1String(o->number), o->position);
        r->onToggled = [this, r](bool on) {
            writeOption(r, on);
            if (r->number() == kAlarm && on) m_alarmFollowUp = true;
        };
        // A covered alarm row still leads to its three options, so they can be looked at without
        // writing; the other panel options only report that they are read-only.
        r->onCovered = [this, r] {
            if (r->number() == kAlarm)
                app().goTo(page::setting_page_3_timePick_alarm, Transition::SlideLeft);
            else
                app().alert("read_only"_tk);
        };
    }
    if (!keys.isEmpty()) {
        OptionRow* push = addRow(app().text("setting_menu_list_3_new_5"_tk), QString(), 0);
        push->onToggled = [this, push](bool on) { onPushToggled(push, on); };
        push->onCovered = [this] {
            app().goTo(page::setting_page_3_timePick_push, Transition::SlideLeft);
        };
    }

    // Set before the read below, so that its answers find the rows. Those first answers can't open
    // the follow-up, because m_alarmFollowUp stays false until the alarm is switched on here.
    hook(hook::setValueFunc_s3, [this](const QStringList& args) {
        OptionRow* r = onOption(args);
        // onOption runs first for every answer, so the row already shows the panel's value when
        // on() is asked below. Answers for other options leave the flag waiting.
        if (!r || r->number() != kAlarm || !m_alarmFollowUp) return;
        // Only an answer that shows the alarm option on leads to its three options.
        m_alarmFollowUp = false;
        if (r->on()) app().goTo(page::setting_page_3_timePick_alarm, Transition::SlideLeft);
    });
    redraw(snapshot::options);
    read(QStringLiteral("B001FF"), kReadDelayMs);

    if (keys.isEmpty()) return;
    app().cloud().getPushNotificationConfig(
        [self = QPointer<setting_page_3>(this)](const ServiceAnswer& answer) {
            // The service may answer after the screen is gone or another page is showing; such an
            // answer is dropped.
            if (!self || self->app().state()._nowPage != page::setting_page_3) return;
            if (!answer.isObject()) return;
            const QJsonValue repeat = answer.value("isPushNotificationRepeat");
            // Without a real boolean the switch stays as it is, rather than being taken as off.
            if (!repeat.isBool()) return;
            if (OptionRow* push = self->row(kPushId)) {
                push->confirmed = repeat.toBool();
                push->setOn(repeat.toBool());
            }
        },
        this);
}

// The row is captured as a plain pointer, so it may be touched only after self is known to be
// alive.
void setting_page_3::onPushToggled(OptionRow* row, bool on) {
    app().cloud().updateDeviceRepeat(
        on,
        [self = QPointer<setting_page_3>(this), row, on](const ServiceAnswer& answer) {
            if (!self) return;
            if (const auto error = serviceError(answer)) {
                row->setOn(row->confirmed);
                self->app().alertText(*error);
                return;
            }
            row->confirmed = on;
            // The saved value counts even if the user has left meanwhile, but only a screen still
            // showing may move on to the repeat settings.
            if (on && self->app().screens().current() == self)
                self->app().goTo(page::setting_page_3_timePick_push, Transition::SlideLeft);
        },
        this);
}

// ---------------------------------------------------------------- the alarm follow-up

setting_page_3_timePick_alarm::setting_page_3_timePick_alarm(App& app) : OptionsScreen(app) {}

void setting_page_3_timePick_alarm::setUp() {
    for (const char* key :
         {"setting_menu_list_3_new_1", "setting_menu_list_3_new_2", "setting_menu_list_3_new_3"}) {
        const Option* o = optionOf(QLatin1String(key));
        OptionRow* r = addRow(app().text(o->key), QLatin1String(o->number), o->position);
        r->onToggled = [this, r](bool on) { writeOption(r, on); };
        r->onCovered = [this] { app().alert("read_only"_tk); };
    }
    // No read and no redraw: the switches follow the answers that come while it shows.
    hook(hook::setValueFunc_s3, [this](const QStringList& args) { onOption(args); });
}

void setting_page_3_timePick_alarm::back() {
    app().goTo(page::setting_page_3, Transition::SlideRight);
}

// ---------------------------------------------------------------- the push repeat screen

setting_page_3_timePick_push::setting_page_3_timePick_push(App& app)
    : SettingsScreen(app, page::setting_page_3_push) {}

void setting_page_3_timePick_push::back() {
    app().goTo(page::setting_page_3, Transition::SlideRight);
}

// Until there are values, the label stands alone instead of showing a number that nobody set.
QString setting_page_3_timePick_push::countLabel() const {
    const QString key = app().text("setting_menu_list_3_new_5_many"_tk);
    return m_shown ? key + QStringLiteral(": ") + QString::number(m_count) : key;
}

QString setting_page_3_timePick_push::intervalLabel() const {
    const QString key = app().text("setting_menu_list_3_new_5_time"_tk);
    if (!m_shown) return key;
    return key + QStringLiteral(": ") + QString::number(m_interval) + QLatin1Char(' ') +
           app().text("setting_menu_list_3_min"_tk);
}

// Fills the sliders from the service. Until both numbers have arrived m_loaded stays false, and
// sliderBegan then refuses every drag.
void setting_page_3_timePick_push::setUp() {
    app().cloud().getPushNotificationConfig(
        [self = QPointer<setting_page_3_timePick_push>(this)](const ServiceAnswer& answer) {
            if (!self || !answer.isObject()) return;
            const QJsonValue times = answer.value("pushNotificationTimes");
            const QJsonValue interval = answer.value("pushNotificationInterval");
            // Without both numbers there is nothing to show, and nothing may be written.
            if (!times.isDouble() || !interval.isDouble()) return;
            self->m_loaded = true;
            // Out-of-range values are pulled to the nearest limit and fractions cut off: 12 times
            // becomes 10, an interval of 1 becomes 3.
            self->take(int(std::clamp(times.toDouble(), 1.0, 10.0)),
                       int(std::clamp(interval.toDouble(), 3.0, 10.0)));
            // The limited values, not the raw ones, are what a failed save returns to.
            self->m_savedCount = self->m_count;
            self->m_savedInterval = self->m_interval;
        },
        this);
}

// Sets values and slider positions together, so both always agree after a load or a failed save.
void setting_page_3_timePick_push::take(int count, int interval) {
    m_count = count;
    m_interval = interval;
    m_countPercent = count * 10;
    // The interval starts at 3, so 3 stands at 0, 5 at 28 and 10 at 98 percent.
    m_intervalPercent = (interval - 3) * 14;
    m_shown = true;
    Q_EMIT changed();
}

// Decides for the whole drag: without m_touched, later movement and release do nothing.
void setting_page_3_timePick_push::sliderBegan(int) {
    m_touched = mayWrite() && m_loaded;
}

// Slider 0 is the count, any other the interval. The position is kept as dragged, so the handle
// follows the finger while the label shows whole values.
void setting_page_3_timePick_push::sliderMoved(int slider, int percent) {
    if (!m_touched || readOnly()) return;
    if (slider == 0) {
        m_count = countAt(percent);
        m_countPercent = std::clamp(percent, 0, 100);
    } else {
        m_interval = intervalAt(percent);
        m_intervalPercent = std::clamp(percent, 0, 100);
    }
    m_shown = true;
    Q_EMIT changed();
}

// Saves on release only, not during movement, and sends both numbers whichever slider was moved.
// Clearing m_touched first makes a second release without a new touch do nothing.
void setting_page_3_timePick_push::sliderEnded(int) {
    if (!m_touched) return;
    m_touched = false;
    if (readOnly()) return;
    // Copies, because the sliders may move again before the answer; what becomes saved must be
    // what was sent.
    const int count = m_count, interval = m_interval;
    app().cloud().updateDeviceTimes(
        count, interval,
        [self = QPointer<setting_page_3_timePick_push>(this), count,
         interval](const ServiceAnswer& a) {
            if (!self) return;
            if (const auto error = serviceError(a)) {
                self->take(self->m_savedCount, self->m_savedInterval);
                self->app().alertText(*error);
                return;
            }
            self->m_savedCount = count;
            self->m_savedInterval = interval;
        },
        this);
}

} // namespace vigil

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

// What to say when the service's answer to a change is no confirmation: anything but a JSON
// object, or one whose code is not 200 (in the service's own words when it gives some). Nothing
// when it took the change.
std::optional<QString> refusalOf(const App& app, const ServiceAnswer& answer) {
    if (answer.isObject() && (!answer.hasCode() || answer.code() == 200)) return std::nullopt;
    if (answer.isObject() && !answer.msg().trimmed().isEmpty()) return answer.msg();
    return app.text("service_change_failed"_tk);
}
} // namespace

// ---------------------------------------------------------------- shared by both option screens

OptionsScreen::OptionsScreen(App& app) : SettingsScreen(app, page::setting_page_3) {
    connect(this, &SettingsScreen::lookChanged, this, &OptionsScreen::syncLooks);
}

void OptionsScreen::syncLooks() {
    for (OptionRow* r : m_rows) {
        if (r->number().isEmpty()) continue;
        if (r->unknown() != isUnread(r->id())) r->setUnknown(isUnread(r->id()));
        if (r->pending() != isPending(r->id())) r->setPending(isPending(r->id()));
    }
}

void OptionsScreen::showConfirmed(const QString& setting) {
    if (OptionRow* r = row(setting)) r->setOn(r->confirmed);
}

void OptionsScreen::showUnread(const QString& setting) {
    // Nothing this panel reported to go back to: the switch shows no state.
    if (OptionRow* r = row(setting)) r->setOn(false);
}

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

OptionRow* OptionsScreen::addRow(const QString& text, const QString& number, int position) {
    const QString id = number.isEmpty() ? kPushId : QStringLiteral("opt") + number;
    auto* r = new OptionRow(id, text, number, position, readOnly(), this);
    r->unknownText = app().text("not_read_yet"_tk);
    r->pendingText = app().text("change_pending"_tk);
    m_rows << r;
    if (!number.isEmpty()) {
        declareSettings({id});
    } else {
        // The service's switch is not read yet until the service answers.
        r->setUnknown(true);
    }
    return r;
}

OptionRow* OptionsScreen::onOption(const QStringList& args) {
    bool ok = false;
    const int position = args.value(0).toInt(&ok);
    if (!ok) return nullptr;
    for (OptionRow* r : m_rows) {
        if (r->position() != position || r->number().isEmpty()) continue;
        const bool on = args.value(1) == QLatin1String("1");
        r->confirmed = on;
        r->setOn(on);
        confirmSetting(r->id());
        return r;
    }
    return nullptr;
}

void OptionsScreen::writeOption(OptionRow* row, bool on) {
    write(QStringLiteral("3002") + row->number() +
              (on ? QStringLiteral("01") : QStringLiteral("02")),
          kTurns,
          [this] {
              app().manageTime();
              // Back to what the panel last confirmed; a switch it never reported shows none.
              for (OptionRow* r : m_rows)
                  if (!r->number().isEmpty() && !isUnread(r->id())) r->setOn(r->confirmed);
              redraw(snapshot::options);
              app().alert("response_time_out"_tk);
          },
          {row->id()});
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

    hook(hook::setValueFunc_s3, [this](const QStringList& args) {
        OptionRow* r = onOption(args);
        if (!r || r->number() != kAlarm || !m_alarmFollowUp) return;
        // Only an answer that shows the alarm option on leads to its three options.
        m_alarmFollowUp = false;
        if (r->on()) app().goTo(page::setting_page_3_timePick_alarm, Transition::SlideLeft);
    });
    redraw(snapshot::options);
    read(QStringLiteral("B001FF"), kReadDelayMs);

    if (keys.isEmpty()) return;
    readPush();
}

void setting_page_3::readPush() {
    auto again = [self = QPointer<setting_page_3>(this)] {
        // One more question after a failed read; then the switch stays not read yet.
        if (!self || self->m_pushAskedAgain) return;
        self->m_pushAskedAgain = true;
        self->later(kServiceReadAgainMs, QString(), [s = self.data()] { s->readPush(); });
    };
    app().cloud().getPushNotificationConfig(
        [self = QPointer<setting_page_3>(this), again](const ServiceAnswer& answer) {
            if (!self || self->app().state()._nowPage != page::setting_page_3) return;
            const QJsonValue repeat =
                answer.isObject() ? answer.value("isPushNotificationRepeat") : QJsonValue();
            OptionRow* push = self->row(kPushId);
            if (!push) return;
            if (!repeat.isBool()) {
                again();
                return;
            }
            // A change on its way keeps its look until its own answer.
            if (push->pending()) return;
            push->confirmed = repeat.toBool();
            push->setOn(repeat.toBool());
            push->setUnknown(false);
        },
        this, [again](const ExchangeFailure&) { again(); });
}

void setting_page_3::onPushToggled(OptionRow* row, bool on) {
    row->setPending(true);
    auto undo = [self = QPointer<setting_page_3>(this), row](const QString& why) {
        if (!self) return;
        row->setPending(false);
        row->setOn(row->confirmed);
        self->app().alertText(why);
    };
    app().cloud().updateDeviceRepeat(
        on,
        [self = QPointer<setting_page_3>(this), row, on, undo](const ServiceAnswer& answer) {
            if (!self) return;
            if (const auto refusal = refusalOf(self->app(), answer)) {
                undo(*refusal);
                return;
            }
            row->confirmed = on;
            row->setPending(false);
            row->setOn(on);
            if (on && self->app().screens().current() == self)
                self->app().goTo(page::setting_page_3_timePick_push, Transition::SlideLeft);
        },
        this,
        [self = QPointer<setting_page_3>(this), undo](const ExchangeFailure&) {
            if (self) undo(self->app().text("service_change_failed"_tk));
        });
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

bool setting_page_3_timePick_push::sending() const {
    return m_writes->sending;
}

QString setting_page_3_timePick_push::stateText() const {
    if (!m_loaded) return app().text("not_read_yet"_tk);
    return sending() ? app().text("change_pending"_tk) : QString();
}

QString setting_page_3_timePick_push::countLabel() const {
    const QString key = app().text("setting_menu_list_3_new_5_many"_tk);
    return m_loaded ? key + QStringLiteral(": ") + QString::number(m_count) : key;
}

QString setting_page_3_timePick_push::intervalLabel() const {
    QString key = app().text("setting_menu_list_3_new_5_time"_tk);
    if (!m_loaded) return key;
    return key + QStringLiteral(": ") + QString::number(m_interval) + QLatin1Char(' ') +
           app().text("setting_menu_list_3_min"_tk);
}

void setting_page_3_timePick_push::setUp() {
    readConfig();
}

void setting_page_3_timePick_push::readConfig() {
    auto again = [self = QPointer<setting_page_3_timePick_push>(this)] {
        // One more question after a failed read; then the sliders stay not read yet.
        if (!self || self->m_askedAgain) return;
        self->m_askedAgain = true;
        self->later(kReadAgainMs, QString(), [s = self.data()] { s->readConfig(); });
    };
    app().cloud().getPushNotificationConfig(
        [self = QPointer<setting_page_3_timePick_push>(this), again](const ServiceAnswer& answer) {
            if (!self) return;
            const QJsonValue times =
                answer.isObject() ? answer.value("pushNotificationTimes") : QJsonValue();
            const QJsonValue interval =
                answer.isObject() ? answer.value("pushNotificationInterval") : QJsonValue();
            // Without both numbers there is nothing to show, and nothing may be written.
            if (!times.isDouble() || !interval.isDouble()) {
                again();
                return;
            }
            const int count = int(std::clamp(times.toDouble(), 1.0, 10.0));
            const int minutes = int(std::clamp(interval.toDouble(), 3.0, 10.0));
            self->m_writes->savedCount = count;
            self->m_writes->savedInterval = minutes;
            self->m_loaded = true;
            // A change on its way keeps its look until its own answer.
            if (!self->sending() && !self->m_touched)
                self->take(count, minutes);
            else
                Q_EMIT self->changed();
        },
        this, [again](const ExchangeFailure&) { again(); });
}

void setting_page_3_timePick_push::take(int count, int interval) {
    m_count = count;
    m_interval = interval;
    m_countPercent = count * 10;
    m_intervalPercent = (interval - 3) * 14;
    Q_EMIT changed();
}

// Decides for the whole drag: without m_touched, later movement and release do nothing.
void setting_page_3_timePick_push::sliderBegan(int) {
    m_touched = mayWrite() && m_loaded;
}

void setting_page_3_timePick_push::sliderMoved(int slider, int percent) {
    if (!m_touched || readOnly()) return;
    if (slider == 0) {
        m_count = countAt(percent);
        m_countPercent = std::clamp(percent, 0, 100);
    } else {
        m_interval = intervalAt(percent);
        m_intervalPercent = std::clamp(percent, 0, 100);
    }
    Q_EMIT changed();
}

void setting_page_3_timePick_push::sliderEnded(int) {
    if (!m_touched) return;
    m_touched = false;
    if (readOnly()) return;
    if (m_count == m_writes->savedCount && m_interval == m_writes->savedInterval &&
        !m_writes->sending)
        return;
    if (m_writes->sending) {
        // One at a time: the latest release goes out when the one on its way is answered.
        m_writes->next = std::make_pair(m_count, m_interval);
        return;
    }
    sendTimes(app(), m_writes, this, m_count, m_interval);
    Q_EMIT changed();
}

void setting_page_3_timePick_push::sendTimes(App& app, const std::shared_ptr<Writes>& writes,
                                             const QPointer<setting_page_3_timePick_push>& screen,
                                             int count, int interval) {
    writes->sending = true;
    // Ends one write: confirmed or not, then the next release if one waits.
    auto settle = [&app, writes, screen](std::optional<QString> failure, int count, int interval) {
        writes->sending = false;
        if (failure) {
            // What the service confirmed stands; a release that waited is dropped with it.
            writes->next.reset();
            if (screen) screen->take(writes->savedCount, writes->savedInterval);
            app.alertText(*failure);
            return;
        }
        writes->savedCount = count;
        writes->savedInterval = interval;
        if (writes->next) {
            const auto [c, i] = *writes->next;
            writes->next.reset();
            sendTimes(app, writes, screen, c, i);
            return;
        }
        if (!screen) return;
        // A finger already on a slider keeps it; the look of the change ends either way.
        if (screen->m_touched)
            Q_EMIT screen->changed();
        else
            screen->take(count, interval);
    };
    app.cloud().updateDeviceTimes(
        count, interval,
        [&app, settle, count, interval](const ServiceAnswer& a) {
            settle(refusalOf(app, a), count, interval);
        },
        nullptr,
        [&app, settle, count, interval](const ExchangeFailure&) {
            settle(app.text("service_change_failed"_tk), count, interval);
        });
}

} // namespace vigil

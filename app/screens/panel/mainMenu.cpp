#include "mainMenu.h"

#include "App.h"

#include <QJsonObject>
#include <QPointer>

namespace vigil {

namespace {
// What each state shows: its status text and the control whose highlight shows.
struct StateLook {
    int state;
    TextKey status;
    const char* control;
};
const StateLook kLooks[] = {
    {1, "mainMenu_status_4"_tk, "disarm"},
    {2, "mainMenu_status_2"_tk, "home"},
    {3, "mainMenu_status_1"_tk, "arm"},
    {9, "mainMenu_status_3"_tk, "panic"},
};
const StateLook* lookOf(int state) {
    for (const StateLook& l : kLooks)
        if (l.state == state) return &l;
    return nullptr;
}
} // namespace

mainMenu::mainMenu(App& app) : Screen(app), m_lastHeard(new LastHeardLine(app, this)) {}

mainMenu::~mainMenu() {
    // Never leave the busy indicator held open by a screen that is gone.
    if (m_holdsWaiting) app().state().mainMenuWaiting = 0;
}

bool mainMenu::hasAreas() const {
    return app().state()._myDeviceType == QLatin1String("PN7214");
}

QStringList mainMenu::areaLabels() const {
    const QString zone = app().text("zone"_tk);
    QStringList labels;
    for (int i = 1; i <= 4; ++i)
        labels << zone + QLatin1Char(' ') + QString::number(i);
    return labels;
}

QStringList mainMenu::areaTexts() const {
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        if (!m_areasKnown)
            texts << app().text("not_read_yet"_tk);
        else if (m_areaPending == i + 1)
            texts << app().text("change_pending"_tk);
        else
            texts << app().text(m_areas[i] ? "mainMenu_area_on"_tk : "mainMenu_area_off"_tk);
    }
    return texts;
}

QStringList mainMenu::areaStates() const {
    QStringList states;
    for (int i = 0; i < 4; ++i) {
        if (!m_areasKnown)
            states << QStringLiteral("Unknown");
        else if (m_areaPending == i + 1)
            states << QStringLiteral("Pending");
        else
            states << (m_areas[i] ? QStringLiteral("On") : QStringLiteral("Off"));
    }
    return states;
}

void mainMenu::redrawAreas() {
    m_areaPending = 0;
    m_areasKnown = false;
    // Only the areas this panel reported: the install default and another panel's say nothing.
    if (const auto stored = app().store().confirmed(snapshot::mainMenu, app().state()._myDeviceID))
        app().dispatcher().setValueFunc(*stored);
    Q_EMIT areasChanged();
}

bool mainMenu::areasUsable() const {
    return app().state()._myArm == 2;
}

bool mainMenu::isBlinking() const {
    return app().scheduler().pendingCount(kBlinkTag) > 0;
}

void mainMenu::create() {
    AppState& s = app().state();
    s.loginInInIn = 1;
    s._nowPage = name();
    if (app().record().mySave_page_mM.isEmpty()) {
        app().record().writeDefaultSnapshots(s._myID);
        app().saveRecord();
    }
    // Never a state the panel did not report: the last one it reported in this run, marked as
    // not yet confirmed, or that it is being asked.
    const StateLook* known = s.reportedPanel == s._myDeviceID ? lookOf(s.reportedArm) : nullptr;
    if (known) {
        m_highlight = QLatin1String(known->control);
        m_panicDark = known->state == 9;
        setStatus(app().text(known->status) + QLatin1Char(' ') +
                      app().text("mainMenu_status_unconfirmed"_tk),
                  false, known->state);
    } else {
        setStatus(app().text("mainMenu_status_checking"_tk), false, 0);
    }

    hook(hook::setValueFunc_mM,
         [this](const QStringList& a) { setValueFunc_mM(a.value(0), a.value(1)); });
    hook(hook::setValueFunc_mM_type, [this](const QStringList& a) { setValueFunc_mM_type(a); });
    // The shell calls this when a push notification arrives while this screen shows.
    hook(hook::setValueFunc_mM_unread, [this](const QStringList&) { askUnread(); });

    askUnread();
    redrawAreas();

    ask(false);
    // A link that comes back brings the panel's state back by itself.
    connect(&app(), &App::linkReopened, this, &mainMenu::askAgain);
    m_lastHeard->start();
}

void mainMenu::ask(bool quiet) {
    m_lastAskMs = app().scheduler().nowMs();
    const QPointer<mainMenu> self(this);
    // First the state, then the areas; the busy indicator stays up until the second question
    // has gone out.
    auto step = std::make_shared<int>(0);
    app().scheduler().cancel(kAskTag);
    app().scheduler().repeat(kAskMs, 2, kAskTag, [this, step, self, quiet] {
        if (!self) return;
        if (++*step == 1) {
            app().sendMessage(app().panelMessage(QStringLiteral("B100")));
            if (!quiet) setWaiting(1);
        } else {
            app().sendMessage(app().panelMessage(QStringLiteral("E301FF")));
            if (!quiet) setWaiting(0);
        }
    });
    if (!quiet) app().busy()._spin_spin_spin(3);
    // Either answer from the panel shows that it is there.
    const AnswerWaits::Id opening =
        openWait({QStringLiteral("3101"), QStringLiteral("3102"), QStringLiteral("6307")});
    app().waits().after(opening, kOpenTimeoutMs, AnswerWaits::Deadline::Last, [self] {
        if (self) self->showUnreachable();
    });
}

void mainMenu::askAgain() {
    if (app().screens().current() != this) return;
    const qint64 since = app().scheduler().nowMs() - m_lastAskMs;
    app().scheduler().cancel(kAskAgainTag);
    if (since < kAskAgainMs) {
        later(kAskAgainMs - since, kAskAgainTag, [this] { askAgain(); });
        return;
    }
    ask(true);
}

AnswerWaits::Id mainMenu::openWait(const QStringList& answers) {
    const AnswerWaits::Id id = app().waits().open(app().state()._myDeviceID, answers);
    m_waitIds.removeIf([this](AnswerWaits::Id w) { return !app().waits().isOpen(w); });
    m_waitIds << id;
    return id;
}

void mainMenu::endWaits() {
    const auto ids = std::exchange(m_waitIds, {});
    for (AnswerWaits::Id id : ids)
        app().waits().end(id);
}

void mainMenu::show() {
    // Settings screens may leave their countdown labels above every screen; they go here.
    app().hooks().call(hook::countdownLabels_remove);
}

void mainMenu::hide() {
    app().scheduler().cancel(kBlinkTag);
    app().scheduler().cancel(kAskTag);
    app().scheduler().cancel(kAskAgainTag);
    // Its questions are the menu's own: an answer or a deadline after it is left means nothing.
    endWaits();
    m_lastHeard->stop();
    // Leaving during one of the 800 ms waits must not hold the busy indicator open for ever.
    setWaiting(0);
}

void mainMenu::setWaiting(int value) {
    if (value == 0 && !m_holdsWaiting) return;
    app().state().mainMenuWaiting = value;
    m_holdsWaiting = value != 0;
}

void mainMenu::setStatus(const QString& text, bool red, int state) {
    m_statusText = text;
    m_statusRed = red;
    m_shownState = state;
    Q_EMIT statusChanged();
}

void mainMenu::showUnreachable() {
    if (app().screens().current() != this) return;
    // Asked again by itself in a while; the link is reopened only on the first failure, so
    // that a panel that stays away is asked quietly rather than reconnected to again and again.
    const bool first = m_shownState != 99;
    later(kAskAgainMs, kAskAgainTag, [this] { askAgain(); });
    if (first) app().manageTime();
    m_confirmed = true; // what it shows is what is known: the panel does not answer
    setStatus(app().text("can_not_connect_to_panel"_tk), true, 99);
}

void mainMenu::askUnread() {
    app().cloud().pushnoteUnread(
        [this](const ServiceAnswer& answer) {
            if (answer.code() == 401) {
                app().func_checklogin();
                return;
            }
            const QJsonValue count = answer.value(QLatin1String("count"));
            if (!count.isDouble()) return; // no count: the line stays as it is
            const bool unread = count.toDouble() > 0;
            if (unread != m_unread) {
                m_unread = unread;
                Q_EMIT unreadChanged();
            }
        },
        this);
}

// ---------------------------------------------------------------- state controls

void mainMenu::arm() {
    command(QStringLiteral("310103"));
}
void mainMenu::home() {
    command(QStringLiteral("310102"));
}
void mainMenu::panic() {
    command(QStringLiteral("320109"));
}
void mainMenu::disarm() {
    command(QStringLiteral("310101"));
}

void mainMenu::command(const QString& codeAndData) {
    // A state report, or the refusal of a control the panel will not take, ends both delays;
    // a ping or another panel's frame does not.
    const App::Asked asked = app().askPanel(
        codeAndData, {QStringLiteral("3101"), QStringLiteral("3102"), QStringLiteral("AC01AE")}, 5,
        0, {});
    const QPointer<mainMenu> self(this);
    AnswerWaits& waits = app().waits();
    waits.after(asked.wait, kResendMs, AnswerWaits::Deadline::Step, [self, frame = asked.frame] {
        if (!self || self->app().screens().current() != self) return;
        self->app().manageTime();
        // The very same frame text: same offset, same checksum.
        if (!frame.isEmpty()) self->app().Soc().send(frame);
    });
    waits.after(asked.wait, kControlTimeoutMs, AnswerWaits::Deadline::Last, [self] {
        if (self) self->showUnreachable();
    });
}

// ---------------------------------------------------------------- areas

void mainMenu::toggleArea(int i) {
    if (i < 1 || i > 4 || !hasAreas()) return;
    if (app().state()._myArm != 2) {
        app().alert("inArmHome"_tk);
        return;
    }
    if (!m_areasKnown || m_areaPending) return; // nothing to turn from, or one on its way
    const bool on = !m_areas[i - 1];
    const QPointer<mainMenu> self(this);
    const App::Asked asked = app().askPanel(
        QStringLiteral("63020%1%2").arg(i).arg(on ? QStringLiteral("03") : QStringLiteral("00")),
        {QStringLiteral("6307"), QStringLiteral("AC01AE")}, 3, 3000, [self] {
            if (!self) return;
            self->redrawAreas();
            if (self->app().screens().current() != self) return;
            self->app().manageTime();
            self->app().alert("response_time_out"_tk);
        });
    // Refused (the panel left the home state): back to what it last reported.
    app().waits().whenAnswered(asked.wait, [self](const QString& m) {
        if (self && Dispatcher::field(m, 33, 38) == QLatin1String("AC01AE")) self->redrawAreas();
    });
    m_areas[i - 1] = on;
    m_areaPending = i;
    Q_EMIT areasChanged();
}

// ---------------------------------------------------------------- tab bar

void mainMenu::tabDevice() {
    askThenGo(page::device_menu);
}
void mainMenu::tabInstaller() {
    askThenGo(page::code_check);
}

void mainMenu::tabEvents() {
    app().sendMessage(app().panelMessage(QStringLiteral("AC01AD")));
    app().goTo(page::eventList, Transition::SlideLeft);
}

void mainMenu::askThenGo(const QString& page) {
    app().sendMessage(app().panelMessage(QStringLiteral("B100")));
    setWaiting(1);
    app().busy()._spin_spin_spin(1);
    // The answer to B100 may update `_myArm` meanwhile; without one the last known state decides.
    later(kAskMs, kAskTag, [this, page] {
        setWaiting(0);
        const int arm = app().state()._myArm;
        if (arm == 1 || arm == 99) {
            // Whatever the next screen does, the question's busy turn ends with the decision.
            app().busy().hide();
            app().goTo(page, Transition::SlideLeft);
        } else {
            app().busy().hide();
            app().alert("please_disarm"_tk);
        }
    });
}

// ---------------------------------------------------------------- hooks

void mainMenu::setValueFunc_mM(const QString& s, const QString& count) {
    const QString c = count.isEmpty() ? QStringLiteral("00") : count;
    bool ok = false;
    const int state = s.toInt(&ok);
    if (!ok) return;
    const StateLook* look = lookOf(state);
    if (look || state == 99) app().state()._myArm = state;
    if (look || state == 99) m_confirmed = true;
    if (look) {
        app().state().reportedArm = state;
        app().state().reportedPanel = app().state()._myDeviceID;
        // The panel has spoken since the link came back: no need to ask it again.
        app().scheduler().cancel(kAskAgainTag);
    }
    if (look) {
        m_highlight.clear();
        m_panicDark = false;
    }
    m_statusRed = false;
    if (look) {
        app().scheduler().cancel(kBlinkTag);
        m_highlight = QLatin1String(look->control);
        m_panicDark = state == 9;
        setStatus(app().text(look->status), false, state);
        bool hexOk = false;
        const int n = c.toInt(&hexOk, 16);
        startBlink(state, hexOk ? n : 0); // a count that is not hex: no blinking
    } else if (state == 99) {
        setStatus(app().text("can_not_connect_to_panel"_tk), true, 99);
    } else {
        Q_EMIT statusChanged();
        if (state == 50) askUnread();
    }
}

void mainMenu::setValueFunc_mM_type(const QStringList& areas) {
    if (!hasAreas()) return;
    for (int i = 0; i < 4; ++i)
        m_areas[i] = areas.value(i) == QLatin1String("03");
    m_areasKnown = true;
    m_areaPending = 0;
    Q_EMIT areasChanged();
}

// ---------------------------------------------------------------- blinking

void mainMenu::startBlink(int state, double count) {
    m_blinkMs = state == 9 ? 300 : 1000;
    blinkCycle(count, state == 9 ? 0.3 : 1.0);
}

void mainMenu::blinkCycle(double left, double step) {
    if (!(left > 0)) {
        m_faded = false;
        Q_EMIT highlightChanged();
        return;
    }
    ++m_blinkCycles;
    m_faded = true;
    Q_EMIT highlightChanged();
    Q_EMIT blinkCycleStarted();
    later(m_blinkMs / 2, kBlinkTag, [this] {
        m_faded = false;
        Q_EMIT highlightChanged();
    });
    later(m_blinkMs, kBlinkTag, [this, left, step] { blinkCycle(left - step, step); });
}

} // namespace vigil

#include "Dispatcher.h"

#include "codec.h"

#include <vector>

namespace vigil {

namespace snapshot {
#define VIGIL_DEFINE_SNAPSHOT(name, member)                                                        \
    VIGIL_NAMES_FIRST const QString name = QStringLiteral(member);
VIGIL_SNAPSHOTS(VIGIL_DEFINE_SNAPSHOT)
#undef VIGIL_DEFINE_SNAPSHOT
} // namespace snapshot

namespace {
const QString kUnreachable = QStringLiteral("msg:success 0");

bool isOneOf(const QString& s, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (s == QLatin1String(e)) return true;
    return false;
}

} // namespace

// Characters from to to, counted from 1 with both ends included: field("abcdef", 2, 4) is "bcd". A
// start past the end gives "", while an end past it is cut to what is there.
QString Dispatcher::field(const QString& m, int from, int to) {
    if (from < 1 || to < from || from > m.size()) return {};
    return m.mid(from - 1, to - from + 1);
}

// The length counts bytes of two characters each, so "04" selects characters 37 to 44. With length
// zero or an unreadable one the end is 36, before the start, and field returns "". A message cut
// short gives shorter data.
QString Dispatcher::dataOf(const QString& m) {
    bool ok = false;
    const int n = field(m, 35, 36).toInt(&ok, 16);
    return field(m, 37, 36 + 2 * (ok ? n : 0));
}

// Byte k of the data as two hex characters, counted from 1: k = 2 takes the third and fourth
// characters. Past the end it is "", which the rules below can meet when data is short.
QString Dispatcher::dataByte(const QString& data, int k) {
    return data.mid(2 * (k - 1), 2);
}

void Dispatcher::SocCallBack(const QString& line, const QString& /*second*/) {
    if (line == kUnreachable) {
        const QString page = m_host.nowPage();
        if (page == page::device_page_3) return;
        if (page == page::mainMenu)
            m_host.hooks().call(hook::setValueFunc_mM,
                                {QStringLiteral("99"), QStringLiteral("00")});
        else
            m_host.alert("can_not_connect_to_panel"_tk);
        return;
    }
    const qsizetype start = line.indexOf(QLatin1String("YY"));
    if (start < 0) return;
    const qsizetype bodyStart = start + 2;
    const qsizetype bodyLength = line.size() - bodyStart - 2;
    const QString m =
        codec::decodeFunc(bodyLength > 0 ? line.mid(bodyStart, bodyLength) : QString());

    const QString me = m_host.myID();
    if (me.isEmpty() || me.size() < 15 || field(m, 17, 31) != me.left(15)) return;

    if (!fromTrustedSource(m, m_host.myDeviceID())) return;

    const QString command = field(m, 33, 34);
    if (m_host.myOnlyRead() == 0 && !isOneOf(command, {"51", "31", "32"}) &&
        field(m, 1, 16) != kBroadcast)
        m_host.setCodeTime(60);
    m_host.heardFrom(field(m, 1, 16));
    m_host.answerArrived(m);
    setValueFunc(m);
    m_host.answerDispatched();
}

bool Dispatcher::fromTrustedSource(const QString& m, const QString& boundPanel) {
    const QString source = field(m, 1, 16);
    if (source.compare(kBroadcast, Qt::CaseInsensitive) == 0) return true;
    if (boundPanel.size() == 16 && source.compare(boundPanel, Qt::CaseInsensitive) == 0)
        return true;
    const QString code = field(m, 33, 36);
    return code == QLatin1String("5E00") || code == QLatin1String("5F02");
}

void Dispatcher::setValueFunc(const QString& m) {
    // Drawing a stored answer again ends no wait: only the panel's own answer does (above).
    // A text that is not hex (a damaged snapshot) still ends the wait but changes nothing.
    if (codec::isHex(m)) applyRules(m);
    // The login check goes out once the screen has what the panel said: its answer comes back
    // later either way, and starting the request (a new connection) costs the screen time.
    m_host.checkLogin();
}

// ------------------------------------------------------------------ the rules of the answers
//
// Each answer of the panel has its route in one row: what it answers to, where it applies, the
// snapshot member it is kept under (the store of what the panel confirmed), the decoder that
// turns it into the arguments of its hooks, the hooks, and whatever else it does. Every row that
// matches a frame runs, in the table's order; the page is the one showing when the frame came.

namespace {

// What a rule reads of one answer.
struct Answer {
    const QString& m;
    QString data;
    QString page;
    QString byte(int k) const { return Dispatcher::dataByte(data, k); }
    QString source() const { return Dispatcher::field(m, 1, 16); }
    QString code() const { return Dispatcher::field(m, 33, 36); }
    bool isStateReport() const {
        return code() == QLatin1String("3101") || code() == QLatin1String("3102");
    }
};

using Calls = QList<QStringList>; // one argument list for each call of the row's hooks
using Decoder = Calls (*)(const Answer&);
using Action = void (*)(const Answer&, DispatchHost&, Dispatcher&);

enum class Where { Anywhere, On, NotOn };

struct Rule {
    // The answers it takes, by their start from the command byte: a command ("50"), a code
    // ("7C06") or a result ("AC01AE").
    QStringList answers = {};
    Where where = Where::Anywhere;
    QStringList pages = {};
    QString snapshot = {};    // kept under this member; empty: not kept
    Decoder decode = nullptr; // nullptr: the hooks are called once, without arguments
    QStringList hooks = {};   // called with each argument list, in order
    Action act = nullptr;     // the rest: tables, alerts, navigation
    bool matches(const QString& m, const QString& page) const;
};

bool Rule::matches(const QString& m, const QString& page) const {
    bool answered = false;
    for (const QString& a : answers)
        answered = answered || Dispatcher::field(m, 33, 32 + int(a.size())) == a;
    if (!answered) return false;
    switch (where) {
    case Where::Anywhere:
        return true;
    case Where::On:
        return pages.contains(page);
    case Where::NotOn:
        return !pages.contains(page);
    }
    return false;
}

QStringList numbered(QString (*name)(int), int count) {
    QStringList names;
    for (int z = 1; z <= count; ++z)
        names << name(z);
    return names;
}

// ---- decoders

Calls wholeData(const Answer& a) {
    return {{a.data}};
}

// The switches of the system options, in two layouts: "01" on, "02" off, else not reported.
Calls options(const Answer& a) {
    const int count = a.code() == QLatin1String("300A") ? 9 : 12;
    Calls calls;
    for (int i = 1; i <= count; ++i) {
        const QString b = a.byte(i + 1);
        if (b == QLatin1String("01"))
            calls.append({QString::number(i), QStringLiteral("1")});
        else if (b == QLatin1String("02"))
            calls.append({QString::number(i), QStringLiteral("0")});
    }
    return calls;
}

// The entry, exit and alarm delays in seconds, as rows 2-4 of the screen.
Calls delays(const Answer& a) {
    Calls calls;
    for (int k = 1; k <= 3; ++k) {
        bool ok = false;
        const int seconds = a.byte(k).toInt(&ok, 16);
        calls.append({QString::number(k + 1), ok ? QString::number(seconds) : QString()});
    }
    return calls;
}

// The state and the count of the main menu; a command 50/51 in an unknown state says "50".
Calls state(const Answer& a) {
    static const std::pair<const char*, const char*> states[] = {
        {"03", "3"}, {"02", "2"}, {"01", "1"}, {"09", "9"}};
    for (const auto& [b, s] : states)
        if (a.byte(1) == QLatin1String(b)) return {{QLatin1String(s), a.byte(2)}};
    if (a.isStateReport()) return {};
    return {{QStringLiteral("50"), QStringLiteral("00")}};
}

// A panel phone number in the panel's digits: A-D stand for the dial characters * # , +.
QString phoneNumberOf(QString digits) {
    digits.replace(QLatin1Char('A'), QLatin1Char('*'));
    digits.replace(QLatin1Char('B'), QLatin1Char('#'));
    digits.replace(QLatin1Char('C'), QLatin1Char(','));
    digits.replace(QLatin1Char('D'), QLatin1Char('+'));
    return digits;
}

Calls phones(const Answer& a) {
    Calls calls;
    for (int i = 1; i <= 6; ++i)
        calls.append({QString::number(i), phoneNumberOf(a.data.mid(2 + (i - 1) * 16, 16))});
    return calls;
}

// Input contacts 50-54.
Calls contacts(const Answer& a) {
    Calls calls;
    for (int k = 2; k <= 6; ++k)
        calls.append({QString::number(48 + k), a.byte(k)});
    return calls;
}

// ---- actions

void fillZoneTable(const Answer& a, DispatchHost& host, Dispatcher&) {
    QStringList& zones = host.zoneTable();
    for (int i = 1; i <= 64 && i <= zones.size(); ++i)
        zones[i - 1] = a.byte(i + 1);
}

void fillActionTable(const Answer& a, DispatchHost& host, Dispatcher&) {
    QStringList& actions = host.actionTable();
    for (int i = 1; i <= 64 && i <= actions.size(); ++i)
        actions[i - 1] = a.byte(i + 2);
}

void unbound(DispatchHost& host, TextKey why) {
    if (host.loginInInIn() != 1) return; // not before a menu was reached
    host.settingTimerCancel();
    host.alert(why);
    host.goTo(page::sign_login);
}

const std::vector<Rule>& rules() {
    // Built on first use: the page and hook names are made before any frame can come.
    static const std::vector<Rule> table{
        // 1: versions
        {.answers = {"7C06"},
         .where = Where::On,
         .pages = {page::device_page_5},
         .decode = wholeData,
         .hooks = {hook::setValueFunc_d5}},
        // 2: sensor types, kept whatever shows, drawn on the zone lists and pages
        {.answers = {"6141"}, .snapshot = snapshot::zones, .act = fillZoneTable},
        {.answers = {"6141"},
         .where = Where::On,
         .pages = {page::setting_page_1_zone_FF},
         .hooks = {hook::setValueFunc_s1_zoneFF}},
        {.answers = {"6141"},
         .where = Where::On,
         .pages = {page::setting_page_1_zone_1},
         .hooks = numbered(hook::setValueFunc_s1_zone, 5)},
        {.answers = {"6141"},
         .where = Where::On,
         .pages = {page::setting_page_8_zone_FF},
         .hooks = {hook::setValueFunc_s8_zoneFF}},
        {.answers = {"6141"},
         .where = Where::On,
         .pages = {page::setting_page_8_zone_1},
         .hooks = numbered(hook::setValueFunc_s8_zone, 4)},
        // 3: sensor actions, kept whatever shows
        {.answers = {"6242"}, .snapshot = snapshot::actions, .act = fillActionTable},
        {.answers = {"6242"},
         .where = Where::On,
         .pages = {page::setting_page_8_zone_FF},
         .hooks = {hook::setValueFunc_s8_actionFF}},
        {.answers = {"6242"},
         .where = Where::On,
         .pages = {page::setting_page_8_zone_1},
         .hooks = numbered(hook::setValueFunc_s8_action, 4)},
        // 4, 5: system options, two layouts
        {.answers = {"300A", "300D"},
         .where = Where::On,
         .pages = {page::setting_page_3},
         .snapshot = snapshot::options,
         .decode = options,
         .hooks = {hook::setValueFunc_s3}},
        // 6: date, time and delays; the date's source tells the relay's clock from the panel's
        {.answers = {"0007"},
         .where = Where::On,
         .pages = {page::setting_page_2},
         .decode =
             [](const Answer& a) {
                 return Calls{{QStringLiteral("1"), a.data}};
             },
         .hooks = {hook::setValueFunc_s2}},
        {.answers = {"0008"},
         .where = Where::On,
         .pages = {page::setting_page_2},
         .decode =
             [](const Answer& a) {
                 return Calls{{QStringLiteral("9"), a.data, a.source()}};
             },
         .hooks = {hook::setValueFunc_s2}},
        {.answers = {"0103"},
         .where = Where::On,
         .pages = {page::setting_page_2},
         .snapshot = snapshot::delays,
         .decode = delays,
         .hooks = {hook::setValueFunc_s2}},
        // 7: state reports on the main menu
        {.answers = {"3101", "3102", "50", "51"},
         .where = Where::On,
         .pages = {page::mainMenu},
         .decode = state,
         .hooks = {hook::setValueFunc_mM}},
        // 8: the panel left the disarmed state while another screen shows
        {.answers = {"3101", "3102"},
         .where = Where::NotOn,
         .pages = {page::mainMenu, page::sign_login, page::eventList},
         .act =
             [](const Answer& a, DispatchHost& host, Dispatcher&) {
                 if (a.byte(1) == QLatin1String("01")) return;
                 host.goTo(page::mainMenu);
                 host.alert("please_disarm"_tk);
             }},
        // 9, 10: unbinding notices
        {.answers = {"5F00", "5F01"},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { unbound(host, "unbind_by_device"_tk); }},
        {.answers = {"5F02"},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { unbound(host, "unbind_by_master"_tk); }},
        // 11: the sender asks for an answer
        {.answers = {"5E00"},
         .act =
             [](const Answer& a, DispatchHost& host, Dispatcher&) {
                 host.sendMessage(host.myID() + a.source() + QStringLiteral("550166"));
             }},
        // 12: areas
        {.answers = {"6307"},
         .where = Where::On,
         .pages = {page::mainMenu},
         .snapshot = snapshot::mainMenu,
         .decode =
             [](const Answer& a) {
                 return Calls{{a.byte(2), a.byte(3), a.byte(4), a.byte(5)}};
             },
         .hooks = {hook::setValueFunc_mM_type}},
        // 13: phone numbers
        {.answers = {"1031"},
         .where = Where::On,
         .pages = {page::setting_page_4},
         .snapshot = snapshot::phones,
         .decode = phones,
         .hooks = {hook::setValueFunc_s4}},
        // 14: panel language
        {.answers = {"7801"},
         .where = Where::On,
         .pages = {page::setting_page_9},
         .snapshot = snapshot::language,
         .decode = wholeData,
         .hooks = {hook::setValueFunc_s9}},
        // 15: siren mode and time
        {.answers = {"1801"},
         .where = Where::On,
         .pages = {page::setting_page_6},
         .snapshot = snapshot::sirenMode,
         .decode =
             [](const Answer& a) {
                 return Calls{{QStringLiteral("1"), a.data}};
             },
         .hooks = {hook::setValueFunc_s6}},
        {.answers = {"1901"},
         .where = Where::On,
         .pages = {page::setting_page_6},
         .snapshot = snapshot::sirenTime,
         .decode =
             [](const Answer& a) {
                 return Calls{{QStringLiteral("2"), a.data}};
             },
         .hooks = {hook::setValueFunc_s6}},
        // 16: input contact types
        {.answers = {"6806"},
         .where = Where::On,
         .pages = {page::setting_page_7},
         .snapshot = snapshot::contacts,
         .decode = contacts,
         .hooks = {hook::setValueFunc_s7}},
        // 17: voice messages
        {.answers = {"1C02", "9C02"},
         .where = Where::On,
         .pages = {page::setting_page_5},
         .decode =
             [](const Answer& a) {
                 return Calls{{a.byte(1), a.byte(2)}};
             },
         .hooks = {hook::setValueFunc_s5}},
        // 18: accepted
        {.answers = {"AC01AC"},
         .where = Where::On,
         .pages = {page::code_check},
         .act =
             [](const Answer&, DispatchHost& host, Dispatcher&) {
                 host.setMyOnlyRead(0);
                 host.setCodeTime(60);
                 host.goTo(page::setting_menu);
             }},
        {.answers = {"AC01AC"},
         .where = Where::On,
         .pages = {page::setting_page_5},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { host.alertText(QStringLiteral("Delete Message OK")); }},
        {.answers = {"AC01AC"},
         .where = Where::On,
         .pages = {page::device_page_1_1, page::device_page_1_2},
         .act =
             [](const Answer&, DispatchHost& host, Dispatcher&) {
                 host.alert("change_code_successfully"_tk,
                            [&host] { host.goTo(page::device_page_1, Transition::SlideRight); });
             }},
        // 19: deleting a voice message failed
        {.answers = {"AC01AF"},
         .where = Where::On,
         .pages = {page::setting_page_5},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { host.alertText(QStringLiteral("Delete Message Failed")); }},
        // 20: refused: a code just given is wrong; elsewhere installer mode is over
        {.answers = {"AC01AE"},
         .where = Where::On,
         .pages = {page::code_check, page::device_page_1_1, page::device_page_1_2},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { host.alert("code_error"_tk); }},
        {.answers = {"AC01AE"},
         .where = Where::NotOn,
         .pages = {page::code_check, page::device_page_1_1, page::device_page_1_2},
         .act = [](const Answer&, DispatchHost& host, Dispatcher&) { host.settingTimerCancel(); }},
        {.answers = {"AC01AE"},
         .where = Where::On,
         .pages = {page::mainMenu},
         .act =
             [](const Answer&, DispatchHost& host, Dispatcher& dispatcher) {
                 // The areas as the bound panel last reported them; the screen draws none else.
                 const QString stored = host.snapshot(snapshot::mainMenu);
                 if (stored.startsWith(host.myDeviceID(), Qt::CaseInsensitive) &&
                     !host.myDeviceID().isEmpty())
                     dispatcher.setValueFunc(stored);
                 host.alert("inArmHome"_tk);
             }},
        // The sheet stays to report what an apply cut short by it wrote.
        {.answers = {"AC01AE"},
         .where = Where::NotOn,
         .pages = {page::code_check, page::device_page_1_1, page::device_page_1_2, page::mainMenu,
                   page::sign_login, page::setting_sheet},
         .act =
             [](const Answer&, DispatchHost& host, Dispatcher&) {
                 host.goTo(page::mainMenu);
                 host.alert("code_time_out"_tk);
             }},
        // The programming sheet reads every group while it shows: each answer is kept as the
        // snapshot of its settings screen, and drawn nowhere.
        {.answers = {"0103"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::delays},
        {.answers = {"300A", "300D"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::options},
        {.answers = {"1031"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::phones},
        {.answers = {"1801"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::sirenMode},
        {.answers = {"1901"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::sirenTime},
        {.answers = {"6806"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::contacts},
        {.answers = {"7801"},
         .where = Where::On,
         .pages = {page::setting_sheet},
         .snapshot = snapshot::language},
        // 21: a new code the panel will not take
        {.answers = {"AC01AB"},
         .where = Where::On,
         .pages = {page::device_page_1_1},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { host.alert("program_code_error"_tk); }},
        {.answers = {"AC01AB"},
         .where = Where::On,
         .pages = {page::device_page_1_2},
         .act = [](const Answer&, DispatchHost& host,
                   Dispatcher&) { host.alert("user_code_error"_tk); }},
    };
    return table;
}

} // namespace

void Dispatcher::applyRules(const QString& m) {
    const Answer answer{m, dataOf(m), m_host.nowPage()};
    for (const Rule& rule : rules()) {
        if (!rule.matches(m, answer.page)) continue;
        if (!rule.snapshot.isEmpty()) m_host.storeSnapshot(rule.snapshot, m);
        if (rule.act) rule.act(answer, m_host, *this);
        if (rule.hooks.isEmpty()) continue;
        const Calls calls = rule.decode ? rule.decode(answer) : Calls{{}};
        for (const QStringList& args : calls)
            for (const QString& name : rule.hooks)
                m_host.hooks().call(name, args);
    }
}

} // namespace vigil

#include "Dispatcher.h"

#include "codec.h"

namespace vigil {

namespace {
const QString kUnreachable = QStringLiteral("msg:success 0");

bool isOneOf(const QString& s, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (s == QLatin1String(e)) return true;
    return false;
}

bool isOneOf(const QString& s, std::initializer_list<QString> list) {
    for (const QString& e : list)
        if (s == e) return true;
    return false;
}

// A panel phone number in the panel's digits: A-D stand for the dial characters * # , +.
QString phoneNumberOf(QString digits) {
    digits.replace(QLatin1Char('A'), QLatin1Char('*'));
    digits.replace(QLatin1Char('B'), QLatin1Char('#'));
    digits.replace(QLatin1Char('C'), QLatin1Char(','));
    digits.replace(QLatin1Char('D'), QLatin1Char('+'));
    return digits;
}
} // namespace

QString Dispatcher::field(const QString& m, int from, int to) {
    if (from < 1 || to < from || from > m.size()) return {};
    return m.mid(from - 1, to - from + 1);
}

QString Dispatcher::dataOf(const QString& m) {
    bool ok = false;
    const int n = field(m, 35, 36).toInt(&ok, 16);
    return field(m, 37, 36 + 2 * (ok ? n : 0));
}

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

void Dispatcher::applyRules(const QString& m) {
    const QString code = field(m, 33, 36);
    const QString command = field(m, 33, 34);
    const QString result = field(m, 33, 38);
    const QString data = dataOf(m);
    const QString page = m_host.nowPage();
    auto byte = [&](int k) { return dataByte(data, k); };
    auto call = [&](const QString& name, const QStringList& args = {}) {
        m_host.hooks().call(name, args);
    };
    auto store = [&](const QString& member) { m_host.storeSnapshot(member, m); };

    // 1: versions
    if (code == QLatin1String("7C06") && page == page::device_page_5)
        call(hook::setValueFunc_d5, {data});

    // 2: sensor types, kept whatever shows
    if (code == QLatin1String("6141")) {
        store(snapshot::zones);
        QStringList& zones = m_host.zoneTable();
        for (int i = 1; i <= 64 && i <= zones.size(); ++i)
            zones[i - 1] = byte(i + 1);
        if (page == page::setting_page_1_zone_FF) {
            call(hook::setValueFunc_s1_zoneFF);
        } else if (page == page::setting_page_1_zone_1) {
            for (int z = 1; z <= 5; ++z)
                call(hook::setValueFunc_s1_zone(z));
        } else if (page == page::setting_page_8_zone_FF) {
            call(hook::setValueFunc_s8_zoneFF);
        } else if (page == page::setting_page_8_zone_1) {
            for (int z = 1; z <= 4; ++z)
                call(hook::setValueFunc_s8_zone(z));
        }
    }

    // 3: sensor actions, kept whatever shows
    if (code == QLatin1String("6242")) {
        store(snapshot::actions);
        QStringList& actions = m_host.actionTable();
        for (int i = 1; i <= 64 && i <= actions.size(); ++i)
            actions[i - 1] = byte(i + 2);
        if (page == page::setting_page_8_zone_FF) {
            call(hook::setValueFunc_s8_actionFF);
        } else if (page == page::setting_page_8_zone_1) {
            for (int z = 1; z <= 4; ++z)
                call(hook::setValueFunc_s8_action(z));
        }
    }

    // 4, 5: system options, two layouts
    if ((code == QLatin1String("300A") || code == QLatin1String("300D")) &&
        page == page::setting_page_3) {
        store(snapshot::options);
        const int count = code == QLatin1String("300A") ? 9 : 12;
        for (int i = 1; i <= count; ++i) {
            const QString b = byte(i + 1);
            if (b == QLatin1String("01"))
                call(hook::setValueFunc_s3, {QString::number(i), QStringLiteral("1")});
            else if (b == QLatin1String("02"))
                call(hook::setValueFunc_s3, {QString::number(i), QStringLiteral("0")});
        }
    }

    // 6: date, time and delays
    if (page == page::setting_page_2) {
        if (code == QLatin1String("0007")) {
            call(hook::setValueFunc_s2, {QStringLiteral("1"), data});
        } else if (code == QLatin1String("0008")) {
            // The source tells the relay's clock from the panel's.
            call(hook::setValueFunc_s2, {QStringLiteral("9"), data, field(m, 1, 16)});
        } else if (code == QLatin1String("0103")) {
            store(snapshot::delays);
            for (int k = 1; k <= 3; ++k) {
                bool ok = false;
                const int seconds = byte(k).toInt(&ok, 16);
                call(hook::setValueFunc_s2,
                     {QString::number(k + 1), ok ? QString::number(seconds) : QString()});
            }
        }
    }

    // 7: state reports on the main menu
    const bool stateReport = code == QLatin1String("3101") || code == QLatin1String("3102");
    if ((stateReport || command == QLatin1String("50") || command == QLatin1String("51")) &&
        page == page::mainMenu) {
        static const std::pair<const char*, const char*> states[] = {
            {"03", "3"}, {"02", "2"}, {"01", "1"}, {"09", "9"}};
        bool known = false;
        for (const auto& [b, s] : states) {
            if (byte(1) == QLatin1String(b)) {
                call(hook::setValueFunc_mM, {QLatin1String(s), byte(2)});
                known = true;
                break;
            }
        }
        if (!known && !stateReport)
            call(hook::setValueFunc_mM, {QStringLiteral("50"), QStringLiteral("00")});
    }

    // 8: the panel left the disarmed state while another screen shows
    if (stateReport && !isOneOf(page, {page::mainMenu, page::sign_login, page::eventList}) &&
        byte(1) != QLatin1String("01")) {
        m_host.goTo(page::mainMenu);
        m_host.alert("please_disarm"_tk);
    }

    // 9, 10: unbinding notices
    if ((code == QLatin1String("5F00") || code == QLatin1String("5F01")) &&
        m_host.loginInInIn() == 1) {
        m_host.settingTimerCancel();
        m_host.alert("unbind_by_device"_tk);
        m_host.goTo(page::sign_login);
    }
    if (code == QLatin1String("5F02") && m_host.loginInInIn() == 1) {
        m_host.settingTimerCancel();
        m_host.alert("unbind_by_master"_tk);
        m_host.goTo(page::sign_login);
    }

    // 11: the sender asks for an answer
    if (code == QLatin1String("5E00"))
        m_host.sendMessage(m_host.myID() + field(m, 1, 16) + QStringLiteral("550166"));

    // 12: areas
    if (code == QLatin1String("6307") && page == page::mainMenu) {
        store(snapshot::mainMenu);
        call(hook::setValueFunc_mM_type, {byte(2), byte(3), byte(4), byte(5)});
    }

    // 13: phone numbers
    if (code == QLatin1String("1031") && page == page::setting_page_4) {
        store(snapshot::phones);
        for (int i = 1; i <= 6; ++i)
            call(hook::setValueFunc_s4,
                 {QString::number(i), phoneNumberOf(data.mid(2 + (i - 1) * 16, 16))});
    }

    // 14: panel language
    if (code == QLatin1String("7801") && page == page::setting_page_9) {
        store(snapshot::language);
        call(hook::setValueFunc_s9, {data});
    }

    // 15: siren
    if (page == page::setting_page_6) {
        if (code == QLatin1String("1801")) {
            store(snapshot::sirenMode);
            call(hook::setValueFunc_s6, {QStringLiteral("1"), data});
        } else if (code == QLatin1String("1901")) {
            store(snapshot::sirenTime);
            call(hook::setValueFunc_s6, {QStringLiteral("2"), data});
        }
    }

    // 16: input contact types
    if (code == QLatin1String("6806") && page == page::setting_page_7) {
        store(snapshot::contacts);
        for (int k = 2; k <= 6; ++k)
            call(hook::setValueFunc_s7, {QString::number(48 + k), byte(k)});
    }

    // 17: voice messages
    if ((code == QLatin1String("1C02") || code == QLatin1String("9C02")) &&
        page == page::setting_page_5)
        call(hook::setValueFunc_s5, {byte(1), byte(2)});

    // 18: accepted
    if (result == QLatin1String("AC01AC")) {
        if (page == page::code_check) {
            m_host.setMyOnlyRead(0);
            m_host.setCodeTime(60);
            m_host.goTo(page::setting_menu);
        } else if (page == page::setting_page_5) {
            m_host.alertText(QStringLiteral("Delete Message OK"));
        } else if (isOneOf(page, {page::device_page_1_1, page::device_page_1_2})) {
            DispatchHost& host = m_host;
            m_host.alert("change_code_successfully"_tk,
                         [&host] { host.goTo(page::device_page_1, Transition::SlideRight); });
        }
    }

    // 19: deleting a voice message failed
    if (result == QLatin1String("AC01AF") && page == page::setting_page_5)
        m_host.alertText(QStringLiteral("Delete Message Failed"));

    // 20: refused
    if (result == QLatin1String("AC01AE")) {
        if (isOneOf(page, {page::code_check, page::device_page_1_1, page::device_page_1_2})) {
            m_host.alert("code_error"_tk);
        } else {
            m_host.settingTimerCancel();
            if (page == page::mainMenu) {
                // The areas as the bound panel last reported them; the screen draws none else.
                const QString stored = m_host.snapshot(snapshot::mainMenu);
                if (stored.startsWith(m_host.myDeviceID(), Qt::CaseInsensitive) &&
                    !m_host.myDeviceID().isEmpty())
                    setValueFunc(stored);
                m_host.alert("inArmHome"_tk);
            } else if (page != page::sign_login) {
                m_host.goTo(page::mainMenu);
                m_host.alert("code_time_out"_tk);
            }
        }
    }

    // 21: a new code the panel will not take
    if (result == QLatin1String("AC01AB")) {
        if (page == page::device_page_1_1)
            m_host.alert("program_code_error"_tk);
        else if (page == page::device_page_1_2)
            m_host.alert("user_code_error"_tk);
    }
}

} // namespace vigil

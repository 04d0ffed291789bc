/*
 * Checks the app's six-language text table from several sides: screen keys are present and filled
 * in, chosen texts match word for word, and odd lookups fall back to English or a bracketed key.
 * TableReader, a small strict parser, reads the JSON source, and its result is compared with what
 * Texts holds after the build. keysNamedIn scans the app's sources for key lookups, so a key named
 * in code but absent from the table is caught. Both source-reading tests find their files through
 * sourceDir(). The last test needs a GUI application object, because it asks installed fonts for
 * glyphs.
 */
#include "Names.h"
#include "Texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace vigil;

namespace {

// Every key the screens use, grouped by the screen (or service) that shows it.
struct ScreenKeys {
    // Becomes the name of the test row, so a failure says which screen it belongs to.
    const char* screen;
    QStringList keys;
};

// Both ends are included: numbered("mainMenu_status_", 1, 6) gives mainMenu_status_1 to
// mainMenu_status_6. If from is greater than to, the list is empty.
QStringList numbered(const QString& prefix, int from, int to) {
    QStringList keys;
    for (int i = from; i <= to; ++i)
        keys << prefix + QString::number(i);
    return keys;
}

// A key may stand under several screens, as "password" does, because each row is checked on its
// own. Where numbered keys are added, the first part is spelled QStringList{...}, since a bare
// braced list cannot be an operand of +.
QList<ScreenKeys> keysByScreen() {
    return {
        {"shared", {"message", "ok", "yes", "no", "read_only", "response_time_out"}},
        {"shell and dispatcher",
         {"can_not_connect_to_panel", "change_code_successfully", "code_error", "code_time_out",
          "inArmHome", "please_disarm", "program_code_error", "serverCode_401", "unbind_by_device",
          "unbind_by_master", "user_code_error"}},
        {"sign-in and account list",
         {"sign_register_title", "your_mail", "password", "sign_login_savePW", "sign_in",
          "_account", "subscribe", "forget_title", "email_format_wrong", "serverCode_1",
          "serverCode_2", "server_time_out", "r_u_sure", "remove"}},
        {"start-up and language",
         QStringList{"setting_menu_list_9_title"} + numbered("setting_menu_list_9_L", 1, 6)},
        {"registration, recovery and new password",
         {"sign_register_title",
          "your_mail",
          "password",
          "password_again",
          "registered",
          "login",
          "confirm_password_wrong",
          "serverCode_register_200",
          "serverCode_register_304",
          "forget_title",
          "forget_verification",
          "verification_get",
          "submit",
          "no_enter",
          "verification_wrong",
          "serverCode_forget_200",
          "serverCode_forget_304",
          "device_menu_list_1_3_title",
          "device_menu_list_1_3_program",
          "password_too_short"}},
        {"main menu", QStringList{"mainMenu_title", "zone"} + numbered("mainMenu_status_", 1, 6)},
        {"event list", {"event_title"}},
        {"device menu, binding and unbinding",
         QStringList{"device_menu_title", "device_menu_join", "device_menu_unbindDevice",
                     "device_menu_list_2_title_1", "device_menu_list_2_title_2",
                     "device_menu_list_6_title", "device_menu_list_6_title_2", "device_id", "scan",
                     "confirm_password", "password"} +
             numbered("device_menu_list_", 1, 7)},
        {"panel codes and account password",
         {"device_menu_list_1_title", "device_menu_list_1_list_1", "device_menu_list_1_list_2",
          "device_menu_list_1_list_3", "device_menu_list_1_1_title", "device_menu_list_1_1_program",
          "device_menu_list_1_2_program", "device_menu_list_1_3_title",
          "device_menu_list_1_3_program", "current_password", "new_password", "confirm_password",
          "confirm_password_wrong", "password_too_short", "password_too_short_2", "password_wrong",
          "change_pw_successfully"}},
        {"members and device information",
         {"device_menu_list_3_title", "device_menu_list_5_title"}},
        {"installer access and settings menu",
         QStringList{"codeCheck_title", "codeCheck_confirm", "codeCheck_tip", "program_code", "_or",
                     "skip_read", "master_only", "setting_menu_title"} +
             numbered("setting_menu_list_", 1, 9)},
        {"zone sensor types",
         {"setting_menu_list_1_title", "zone", "sensor", "sensor_door", "sensor_gas", "sensor_heat",
          "sensor_pir", "sensor_remote", "sensor_smoke", "sensor_watch", "sensor_window", "add",
          "remove", "all"}},
        {"zone actions",
         {"setting_menu_list_8_title", "setting_menu_list_8_delay", "setting_menu_list_8_disable",
          "setting_menu_list_8_enable", "setting_menu_list_8_instant", "setting_menu_list_8_off",
          "setting_menu_list_8_on", "setting_menu_list_8_partial", "setting_menu_list_4_enter"}},
        {"date, time and delays",
         {"setting_menu_list_2_UTC", "setting_menu_list_2_phoneTime", "setting_menu_list_2_setDate",
          "setting_menu_list_2_setTime", "setting_menu_list_2_setUTC",
          "setting_menu_list_2_title_alarm", "setting_menu_list_2_title_entry",
          "setting_menu_list_2_title_exit", "setting_menu_list_2_title_in", "send"}},
        {"system options",
         {"setting_menu_list_3_title", "setting_menu_list_3_alarm", "setting_menu_list_3_anti",
          "setting_menu_list_3_buzzer", "setting_menu_list_3_chime", "setting_menu_list_3_help",
          "setting_menu_list_3_new_1", "setting_menu_list_3_new_2", "setting_menu_list_3_new_3",
          "setting_menu_list_3_new_4", "setting_menu_list_3_new_5",
          "setting_menu_list_3_new_5_many", "setting_menu_list_3_new_5_time",
          "setting_menu_list_3_min", "setting_menu_list_3_remoteOut",
          "setting_menu_list_3_remoteType", "setting_menu_list_3_speaker",
          "setting_menu_list_3_windowDoor"}},
        {"phone numbers", {"setting_menu_list_4_title", "setting_menu_list_4_enter", "cancel"}},
        {"voice messages", QStringList{"setting_menu_list_5_title", "setting_menu_list_5_box_play",
                                       "setting_menu_list_5_box_record"} +
                               numbered("setting_menu_list_5_list_", 1, 4)},
        {"siren",
         {"setting_menu_list_6_title", "setting_menu_list_6_all", "setting_menu_list_6_mode",
          "setting_menu_list_6_ring_time", "setting_menu_list_6_single"}},
        {"input contact types and panel language",
         QStringList{"setting_menu_list_7_title", "setting_menu_list_7_arm",
                     "setting_menu_list_7_bg1", "setting_menu_list_7_bg2",
                     "setting_menu_list_7_help", "setting_menu_list_7_smoke",
                     "setting_menu_list_9_title"} +
             numbered("setting_menu_list_9_L", 1, 6)},
        {"the app's own",
         {"app_name", "scan_file", "scan_file_failed", "scan_no_camera", "record_save_failed",
          "server_answer"}},
    };
}

// Reads the table the strict way: one object of key -> array of six strings, no key twice.
// QJsonDocument keeps the last of two equal keys without a word, so it cannot see a duplicate.
struct TableReader {
    // Kept as raw bytes. Only string() decodes UTF-8, so a bad sequence can be reported at the
    // place where it stands.
    QByteArray src;
    // Byte offset of the next unread byte. It only moves forward, and after a failure it stays
    // near the offending spot, which is where fail() takes the line number from.
    qsizetype pos = 0;
    // Empty as long as nothing has gone wrong.
    QString error;
    // A list in file order rather than a map, so nothing is merged and its size is the true number
    // of entries.
    QList<std::pair<QString, QStringList>> entries;

    // Returns false in every case, so a caller can report and leave in one statement. Only the
    // first error is kept, since later ones would be consequences of it.
    bool fail(const QString& what) {
        if (error.isEmpty()) {
            const int line = int(src.left(pos).count('\n')) + 1;
            error = QStringLiteral("line %1: %2").arg(line).arg(what);
        }
        return false;
    }
    void skipSpace() {
        // The bounds test has to come first, because at() must not be called with pos at the end.
        while (pos < src.size() && QByteArrayView(" \t\r\n").contains(src.at(pos)))
            ++pos;
    }
    // Steps over c when it is the next byte after any white space. On a mismatch pos stays on the
    // unexpected byte and an error is recorded.
    bool expect(char c) {
        skipSpace();
        if (pos < src.size() && src.at(pos) == c) {
            ++pos;
            return true;
        }
        return fail(QStringLiteral("expected '%1'").arg(QLatin1Char(c)));
    }
    // Skips white space but leaves c unread and records no error, so a caller that finds its
    // closing bracket has to step over it itself. At the end of the input it returns false; loops
    // waiting for a bracket then run into expect() or string(), which fail and end them.
    bool peek(char c) {
        skipSpace();
        return pos < src.size() && src.at(pos) == c;
    }
    // Reads one quoted string and writes *out only on success. On return pos is just past the
    // closing quote.
    bool string(QString* out) {
        if (!peek('"')) return fail(QStringLiteral("expected a string"));
        ++pos;
        // Plain bytes are gathered here and decoded in one go, because a character such as é takes
        // two bytes in UTF-8 and decoding them singly would break it.
        QByteArray raw;
        QString text;
        while (pos < src.size() && src.at(pos) != '"') {
            const char c = src.at(pos++);
            // The cast matters where char is signed: bytes of 0x80 and up would be negative there,
            // and every non-ASCII letter would count as a control character.
            if (uchar(c) < 0x20) return fail(QStringLiteral("control character in a string"));
            if (c != '\\') {
                raw += c;
                continue;
            }
            // Decode what came before the escape first, so that the pieces stay in order.
            text += QString::fromUtf8(raw);
            raw.clear();
            // A backslash as the very last byte ends the loop here and is reported below as an
            // unterminated string.
            if (pos >= src.size()) break;
            const char e = src.at(pos++);
            // Two parallel lists: the position of the escape letter in the first picks the
            // character in the second. For example, n is at index 5, where the second list has a
            // newline. Both must keep the same order.
            static const QByteArrayView simple("\"\\/bfnrt"), meaning("\"\\/\b\f\n\r\t");
            if (const qsizetype i = simple.indexOf(e); i >= 0) {
                text += QLatin1Char(meaning.at(i));
            } else if (e == 'u' && pos + 4 <= src.size()) {
                bool ok = false;
                const ushort unit = src.mid(pos, 4).toUShort(&ok, 16);
                if (!ok) return fail(QStringLiteral("bad \\u escape"));
                text += QChar(unit);
                pos += 4;
            } else {
                return fail(QStringLiteral("bad escape"));
            }
        }
        // The loop ends either on the closing quote or at the end of the input; only the second is
        // an error.
        if (pos >= src.size()) return fail(QStringLiteral("unterminated string"));
        ++pos;
        text += QString::fromUtf8(raw);
        // fromUtf8 puts U+FFFD in place of invalid bytes, so finding it means the input was
        // malformed. A text that really contains U+FFFD is refused as well.
        if (text.contains(QChar::ReplacementCharacter)) return fail(QStringLiteral("bad UTF-8"));
        *out = text;
        return true;
    }
    // Reads one key with its array. The set is shared by all entries of one read(), and the key is
    // checked before its texts are read, so a duplicate is reported at the second key.
    bool entry(QSet<QString>* seen) {
        QString key;
        if (!string(&key) || !expect(':')) return false;
        if (seen->contains(key)) return fail(QStringLiteral("duplicate key %1").arg(key));
        seen->insert(key);
        if (!expect('[')) return false;
        QStringList texts;
        // From the second text on a comma must come first, and after a comma string() insists on a
        // text, so a trailing comma is an error. An empty array leaves the loop at once and fails
        // the count below.
        while (!peek(']')) {
            if (!texts.isEmpty() && !expect(',')) return false;
            QString text;
            if (!string(&text)) return false;
            texts << text;
        }
        ++pos;
        if (texts.size() != Texts::kLanguageCount)
            return fail(QStringLiteral("%1 has %2 texts, not six").arg(key).arg(texts.size()));
        // Added only after every check has passed, so entries never holds a half-read key.
        entries.append({key, texts});
        return true;
    }
    // Succeeds only if the whole input is one table with nothing but white space after it. An
    // empty table {} is accepted with no entries. Nothing is reset at the start, so use a new
    // reader for each input.
    bool read() {
        QSet<QString> seen;
        if (!expect('{')) return false;
        while (!peek('}')) {
            // For {"k": [...],} the comma is taken here, then entry() meets the closing brace and
            // fails with "expected a string".
            if (!entries.isEmpty() && !expect(',')) return false;
            if (!entry(&seen)) return false;
        }
        ++pos;
        skipSpace();
        return pos == src.size() || fail(QStringLiteral("text after the table"));
    }
};

// The two ways code may name a key: "key"_tk in C++, t("key") in QML.
QStringList keysNamedIn(const QString& source) {
    // The \b at the end keeps longer suffixes out: "d"_tkx is no match.
    static const QRegularExpression cpp(QString::fromLatin1("\"([A-Za-z0-9_]+)\"_tk\\b"));
    // The \b in front rejects names that merely end in t, such as qt(, and \1 demands the same
    // quote on both sides. The closing bracket must follow the literal, so a key put together at
    // run time, as in t("b" + n), is not seen.
    static const QRegularExpression qml(
        QString::fromLatin1("\\bt\\(\\s*([\"'])([A-Za-z0-9_]+)\\1\\s*\\)"));
    QStringList keys;
    // Both patterns run over any source, whatever its type. C++ matches come first, then QML ones,
    // and repeats are kept.
    for (auto it = cpp.globalMatch(source); it.hasNext();)
        keys << it.next().captured(1);
    for (auto it = qml.globalMatch(source); it.hasNext();)
        keys << it.next().captured(2);
    return keys;
}

// The environment variable wins over the path compiled in, so the test can run against a source
// tree in another place. A variable set to nothing counts as not set.
QString sourceDir() {
    const QString fromEnv = qEnvironmentVariable("VIGIL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(VIGIL_SOURCE_DIR_DEFAULT) : fromEnv;
}

// The table's source; the app has it as constants made from this file at build time.
QByteArray tableFile() {
    // A file that cannot be opened gives an empty array, which tableFileIsStrict checks for before
    // parsing.
    QFile file(sourceDir() + QStringLiteral("/app/ui/texts.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as tests. Where a slot of the same name ending in _data exists,
// it runs first and fills the rows that the test then fetches one at a time.
class TestTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKeyOfEveryScreen_data();
    void everyKeyOfEveryScreen();
    void givenTexts_data();
    void givenTexts();
    void languageNames_data();
    void languageNames();
    void lookupEdges();
    void unknownKeyWarnsOnce();
    void localeCode_data();
    void localeCode();
    void scanner_data();
    void scanner();
    void keysUsedInSourceExist();
    void tableReader_data();
    void tableReader();
    void tableFileIsStrict();
    void chineseFontCoversEveryText();

private:
    // Shared by the tests, except that unknownKeyWarnsOnce makes its own object for the missing
    // keys it asks for.
    Texts m_texts;
};

void TestTexts::everyKeyOfEveryScreen_data() {
    QTest::addColumn<QStringList>("keys");
    for (const ScreenKeys& s : keysByScreen())
        QTest::newRow(s.screen) << s.keys;
}

void TestTexts::everyKeyOfEveryScreen() {
    QFETCH(QStringList, keys);
    // Faults are collected instead of stopping at the first, so one run names every gap of a
    // screen.
    QStringList faults;
    for (const QString& key : keys) {
        if (!m_texts.has(key)) {
            faults << key + QStringLiteral(" missing");
            // Skip the text check: for an unknown key text() returns the key in brackets, which is
            // not empty, and logs a warning.
            continue;
        }
        // Languages count from 1, not 0. Text made only of white space counts as empty.
        for (int l = 1; l <= m_texts.languageCount(); ++l)
            if (m_texts.text(key, l).trimmed().isEmpty())
                faults << QStringLiteral("%1 empty in language %2").arg(key).arg(l);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// The texts stand in language order: English, German, Spanish, French, Italian, Traditional
// Chinese. They are compared exactly, so the leading space in " Keine Anmeldung" has to be in the
// table too.
void TestTexts::givenTexts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts");
    // The key serves both as the row name and as the value to look up.
    const auto row = [](const char* key, QStringList texts) {
        QTest::newRow(key) << QString::fromLatin1(key) << texts;
    };
    row("serverCode_1",
        {"Password is wrong.", "Kennwort ist falsch.",
         QStringLiteral("La contraseña es incorrecta."),
         QStringLiteral("Le mot de passe est erroné."), QStringLiteral("La password è sbagliata."),
         QStringLiteral("登入密碼錯誤")});
    row("serverCode_2",
        {"The email did not exist.", "Die E-Mail existiert nicht", "El email no existe.",
         "Ce courriel n'existe pas.", "L'email non esiste.", QStringLiteral("登入帳號不存在")});
    row("serverCode_401", {"Not login", " Keine Anmeldung", "Sin acceso", "Pas de connexion",
                           "Nessun login", QStringLiteral("沒登入")});
    row("serverCode_register_200",
        {"This email has registered. Please click the url in your email.",
         "Diese E-Mail hat sich registriert. Bitte klicken Sie auf die URL in Ihrer E-Mail.",
         QStringLiteral("Este correo electrónico está registrado. Por favor, haga clic en la url "
                        "de su correo electrónico."),
         QStringLiteral("Ce courriel a été enregistré avec succès. Veuillez cliquer dans le lien "
                        "pour terminer la procédure."),
         QStringLiteral("Questa email è registrata. Fai clic sull'url nella tua email."),
         QStringLiteral("帳號註冊成功，信箱點擊連結。")});
    row("serverCode_register_304",
        {"Already auth.", "schon autorisiert.", "Ya autorizado.",
         QStringLiteral("Compte déjà enregistré."), QStringLiteral("Già autorizzato."),
         QStringLiteral("帳號認證過")});
    row("serverCode_forget_200",
        {"The verification code has been sent. Please check your email to get code.",
         QStringLiteral("Der Bestätigungscode wurde gesendet, bitte überprüfen Sie Ihre E-Mail, "
                        "um Code zu erhalten."),
         QStringLiteral("El código de verificación ha sido enviado. Por favor, revise su e-mail "
                        "para obtener el código."),
         QStringLiteral("Le code de vérification a été envoyé. S'il vous plaît vérifier votre "
                        "email pour obtenir le code."),
         QStringLiteral("Il codice di verifica è stato inviato. Controlla la tua e-mail per "
                        "ottenere il codice."),
         QStringLiteral("驗證碼已傳送，請至郵箱取驗證碼。")});
    row("serverCode_forget_304",
        {"Wrong email to generate verification code.",
         QStringLiteral("Falsche E-Mail, um den Bestätigungscode zu generieren."),
         QStringLiteral("Email incorrecto para generar código de verificación."),
         QStringLiteral("E-mail erroné pour générer un code de vérification...."),
         "Email errata per generare codice di verifica.", QStringLiteral("寄認證信 信箱錯誤")});
    row("change_pw_successfully",
        {"Change code successfully", "Passwort aenderung erfolgreich",
         QStringLiteral("Contraseña cambiada con éxito"),
         QStringLiteral("Modifier le code avec succès"), "Password cambiata con successo",
         QStringLiteral("變更密碼成功")});
    row("sensor_door", {"Door Sensor", "Tuerkontakt", "Sensor de puerta", "Senseur de Porte",
                        "Sensore di porta", QStringLiteral("門感知器")});
}

void TestTexts::givenTexts() {
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    // Guards the at() below, which must not be asked for an index past the end.
    QCOMPARE(texts.size(), 6);
    // Language l is at index l - 1, so language 6 is compared with texts.at(5).
    for (int l = 1; l <= 6; ++l)
        QCOMPARE(m_texts.text(key, l), texts.at(l - 1));
}

void TestTexts::languageNames_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << "setting_menu_list_9_L1"
                       << "English";
    QTest::newRow("2") << "setting_menu_list_9_L2"
                       << "Deutsch";
    QTest::newRow("3") << "setting_menu_list_9_L3" << QStringLiteral("Español");
    QTest::newRow("4") << "setting_menu_list_9_L4" << QStringLiteral("Français");
    QTest::newRow("5") << "setting_menu_list_9_L5"
                       << "Italiano";
    QTest::newRow("6") << "setting_menu_list_9_L6" << QStringLiteral("繁體中文");
}

// The language lists show row k in language k, so a name must not change with the column.
void TestTexts::languageNames() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    // For example setting_menu_list_9_L2 must read "Deutsch" in all six languages, including the
    // Chinese column.
    for (int l = 1; l <= 6; ++l)
        QCOMPARE(m_texts.text(key, l), name);
}

void TestTexts::lookupEdges() {
    // A language index outside 1-6 (a damaged record) reads as English rather than crashing.
    QCOMPARE(m_texts.text("serverCode_1"_tk, 0), QStringLiteral("Password is wrong."));
    QCOMPARE(m_texts.text("serverCode_1"_tk, 7), QStringLiteral("Password is wrong."));
    // An index within the range does change the language, so the two checks above are not met by a
    // lookup that returns English every time.
    QCOMPARE(m_texts.text("serverCode_1"_tk, 2), QStringLiteral("Kennwort ist falsch."));
    // The key literal, a QString and a QStringView reach the same entry.
    QCOMPARE(m_texts.text(QStringLiteral("ok"), 6), m_texts.text("ok"_tk, 6));
    QVERIFY(m_texts.has("ok"_tk));
    // Lookup is case-sensitive: "ok" exists, "OK" does not.
    QVERIFY(!m_texts.has(u"OK"));
    QCOMPARE(m_texts.languageCount(), 6);
    const QStringList keys = m_texts.keys();
    // tableFileIsStrict relies on this order when it compares keys() with its own sorted list.
    QVERIFY(std::is_sorted(keys.begin(), keys.end()));
    QVERIFY(keys.contains(QStringLiteral("_account")));
    // Checked at compile time: _tk has to work in a constant expression, and its name has the 11
    // characters of the key without the terminating null.
    static_assert("sensor_door"_tk.name.size() == 11);
}

void TestTexts::unknownKeyWarnsOnce() {
    Texts texts;
    // Has to be set before the lookup that logs it. The test also fails if this message never
    // arrives, so it proves the first warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "no text for key no_such_key");
    QCOMPARE(texts.text("no_such_key"_tk, 3), QStringLiteral("[no_such_key]"));
    // From here on a warning about this key is a failure. The next two lookups change the language
    // and the string type, and neither may bring the warning back.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no_such_key")));
    QCOMPARE(texts.text(u"no_such_key", 1), QStringLiteral("[no_such_key]"));
    QCOMPARE(texts.text(QStringLiteral("no_such_key"), 6), QStringLiteral("[no_such_key]"));
    // It is the window's log: QT_LOGGING_RULES="vigil.ui.warning=false" silences it.
    QLoggingCategory::setFilterRules(QStringLiteral("vigil.ui.warning=false"));
    // A key not asked for before, so the silence comes from the filter rule and not from the
    // warning having been given already.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("another_missing_key")));
    QCOMPARE(texts.text("another_missing_key"_tk, 1), QStringLiteral("[another_missing_key]"));
    // Filter rules apply to the whole process, so they are cleared for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

void TestTexts::localeCode_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("code");
    QTest::newRow("English") << 1 << "en";
    QTest::newRow("German") << 2 << "de";
    QTest::newRow("Spanish") << 3 << "es";
    QTest::newRow("French") << 4 << "fr";
    QTest::newRow("Italian") << 5 << "it";
    QTest::newRow("Traditional Chinese") << 6 << "zh-TW";
    // 0 and 7 lie on either side of the valid range, and both fall back to English.
    QTest::newRow("none chosen") << 0 << "en";
    QTest::newRow("out of range") << 7 << "en";
}

void TestTexts::localeCode() {
    QFETCH(int, language);
    QFETCH(QString, code);
    QCOMPARE(Texts::localeCode(language), code);
}

void TestTexts::scanner_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("C++ literal") << "alert(\"code_error\"_tk); f(\"x\"_tk, \"_or\"_tk)"
                                 << QStringList{"code_error", "x", "_or"};
    // Covers both quote styles, spaces inside the brackets, and a call through an object: the dot
    // in screen.t( still leaves a word boundary before t.
    QTest::newRow("QML lookups") << "text: t(\"ok\"); title: screen.t( 'mainMenu_title' )"
                                 << QStringList{"ok", "mainMenu_title"};
    // Each part misses by one detail: a longer function name, an expression instead of a lone
    // literal, another name before the bracket, a variable as key, and a longer suffix.
    QTest::newRow("not a lookup") << "qt(\"a\"); t(\"b\" + n); QString s(\"c\"); t(key); \"d\"_tkx"
                                  << QStringList{};
}

void TestTexts::scanner() {
    QFETCH(QString, source);
    QFETCH(QStringList, keys);
    QCOMPARE(keysNamedIn(source), keys);
}

void TestTexts::keysUsedInSourceExist() {
    const QDir app(sourceDir() + QStringLiteral("/app"));
    // Fails with the path it tried, which helps when the source directory is set wrongly.
    QVERIFY2(app.exists(), qPrintable(app.path()));
    // A QMap also keeps the report sorted by key, whatever order the directory iterator delivers
    // the files in.
    QMap<QString, QString> missing; // key -> where it is named first
    int files = 0;
    QDirIterator it(app.path(), {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ++files;
        const QStringList keys = keysNamedIn(QString::fromUtf8(file.readAll()));
        for (const QString& key : keys)
            if (!m_texts.has(key) && !missing.contains(key))
                missing.insert(key, app.relativeFilePath(file.fileName()));
    }
    // Without this the test would pass after scanning nothing at all.
    QVERIFY(files > 0);
    QStringList report;
    for (auto m = missing.cbegin(); m != missing.cend(); ++m)
        report << QStringLiteral("%1 (%2)").arg(m.key(), m.value());
    QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("keys without a text: ") +
                                          report.join(QStringLiteral(", "))));
}

void TestTexts::tableReader_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // a part of the error, "" for none
    const QByteArray six = "[\"a\", \"b\", \"c\", \"d\", \"e\", \"\\u6e2c\"]";
    QTest::newRow("valid") << "{\"k\": " + six + ", \"j\": " + six + "}"
                           << "";
    // The newline before the second key is there to prove the line number in the error.
    QTest::newRow("duplicate key") << "{\"k\": " + six + ",\n \"k\": " + six + "}"
                                   << "line 2: duplicate key k";
    QTest::newRow("five texts") << QByteArray("{\"k\": [\"a\", \"b\", \"c\", \"d\", \"e\"]}")
                                << "has 5 texts";
    // The count is right here; the bare number 6 is what fails, because string() wants a quote.
    QTest::newRow("not a string") << QByteArray("{\"k\": [\"a\", \"b\", \"c\", \"d\", \"e\", 6]}")
                                  << "expected a string";
    QTest::newRow("trailing comma") << "{\"k\": " + six + ",}"
                                    << "expected a string";
    QTest::newRow("two tables") << "{\"k\": " + six + "} {}"
                                << "text after the table";
}

void TestTexts::tableReader() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // The values fill the fields in the order of their declaration: source, position, error,
    // entries. Reordering the fields of TableReader would break this line.
    TableReader reader{json, 0, {}, {}};
    QCOMPARE(reader.read(), error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(reader.entries.size(), 2);
        QCOMPARE(reader.entries.at(0).second.at(5), QStringLiteral("測"));
    } else {
        // Only a part has to match, so rows can leave out the line number where it does not
        // matter.
        QVERIFY2(reader.error.contains(error), qPrintable(reader.error));
    }
}

void TestTexts::tableFileIsStrict() {
    const QByteArray json = tableFile();
    QVERIFY(!json.isEmpty());
    TableReader reader{json, 0, {}, {}};
    QVERIFY2(reader.read(), qPrintable(reader.error));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The second parser merges equal keys and the strict one refuses them, so equal counts show
    // that both saw the same number of entries.
    QCOMPARE(doc.object().size(), reader.entries.size());
    QStringList empty;
    QStringList keys;
    // A key is listed once for each blank text it has, so it may appear several times in the
    // message.
    for (const auto& [key, texts] : reader.entries) {
        keys << key;
        for (const QString& text : texts)
            if (text.trimmed().isEmpty()) empty << key;
    }
    QVERIFY2(empty.isEmpty(), qPrintable(empty.join(QStringLiteral(", "))));
    // Nothing was dropped on the way into the app.
    keys.sort();
    // The entries are in file order while keys() is sorted, hence the sort before this comparison.
    // It catches keys lost on the way and also keys the app has that the source does not.
    QCOMPARE(m_texts.keys(), keys);
}

// Without a font that has every Chinese glyph the screens show boxes, and nothing else fails.
void TestTexts::chineseFontCoversEveryText() {
    const QStringList families = QFontDatabase::families(QFontDatabase::TraditionalChinese);
    QVERIFY2(!families.isEmpty(), "no Traditional Chinese font is installed");
    // A set, because the same characters recur in many texts and each needs only one check per
    // font.
    QSet<char32_t> chars;
    for (const QString& key : m_texts.keys())
        for (const char32_t c : m_texts.text(key, 6).toUcs4())
            if (c > 0x2E80) chars.insert(c); // CJK ranges; Latin is in every font
    QString lacking;
    // One family must cover everything by itself; two fonts that complete each other do not pass.
    for (const QString& family : families) {
        const QFontMetrics metrics(QFont(family, 12));
        // Start afresh for each family, so that gaps in one font do not count against the next.
        lacking.clear();
        for (const char32_t c : std::as_const(chars))
            if (!metrics.inFontUcs4(c)) lacking += QString::fromUcs4(&c, 1);
        // The first complete font settles the test, and the remaining families are not tried.
        if (lacking.isEmpty()) return;
    }
    QFAIL(qPrintable(QStringLiteral("no Chinese font has: ") + lacking));
}

// Supplies main() and the application object that the font classes need. The moc output is
// included below it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same translation unit.
QTEST_MAIN(TestTexts)
#include "tst_texts.moc"

// The receive handler and the dispatcher behind it, with a host that counts every change asked
// of it. A line that fails the checks (no frame, a body that does not decode) changes nothing.
#include "Dispatcher.h"
#include "FuzzSupport.h"
#include "codec.h"

using namespace vigil;

namespace {
// The first input byte modulo 17, the number of pages, picks the page the host claims to show, and
// its top bit makes the host read-only. Byte 0x80 (128) gives 128 % 17 = 9, so setting_page_3,
// with onlyRead at 1. Adding or moving a page changes what the files of a stored corpus select.
const QStringList kPages = {
    "code_check",     "device_page_1_1", "device_page_1_2",       "device_page_3",
    "device_page_5",  "mainMenu",        "setting_page_1_zone_1", "setting_page_1_zone_FF",
    "setting_page_2", "setting_page_3",  "setting_page_4",        "setting_page_5",
    "setting_page_6", "setting_page_7",  "setting_page_8_zone_1", "setting_page_8_zone_FF",
    "setting_page_9"};
// The hooks the screens register, so that calls into them count as changes.
const QStringList kHooks = {
    "setValueFunc_d5",          "setValueFunc_mM",        "setValueFunc_mM_type",
    "setValueFunc_s1_zone",     "setValueFunc_s1_zoneFF", "setValueFunc_s2",
    "setValueFunc_s3",          "setValueFunc_s4",        "setValueFunc_s5",
    "setValueFunc_s6",          "setValueFunc_s7",        "setValueFunc_s8_action",
    "setValueFunc_s8_actionFF", "setValueFunc_s8_zone",   "setValueFunc_s8_zoneFF",
    "setValueFunc_s9",          "setValueFunc_s1_zone1",  "setValueFunc_s8_zone1",
    "setValueFunc_s8_action1"};
const QString kMe = QStringLiteral("0123456789ABCDEF");

class CountingHost final : public DispatchHost {
public:
    int changes = 0;
    QString page;
    int onlyRead = 0;
    QStringList zones = QStringList(40, QStringLiteral("00"));
    QStringList actions = QStringList(40, QStringLiteral("00"));
    HookRegistry registry;
    QObject hookOwner; // the hooks live as long as the host
    QHash<QString, QString> snapshots;

    QString nowPage() const override { return page; }
    QString myID() const override { return kMe; }
    // The corpus's frames name the zero identity as their source: let them be the panel's.
    QString myDeviceID() const override { return QStringLiteral("0000000000000000"); }
    int myOnlyRead() const override { return onlyRead; }
    void setMyOnlyRead(int value) override { ++changes, onlyRead = value; }
    void setCodeTime(int) override { ++changes; }
    int loginInInIn() const override { return 1; }
    QStringList& zoneTable() override { return zones; }
    QStringList& actionTable() override { return actions; }
    HookRegistry& hooks() override { return registry; }
    QString snapshot(const QString& member) const override { return snapshots.value(member); }
    void storeSnapshot(const QString& member, const QString& message) override {
        ++changes;
        if (snapshots.size() < 64) snapshots.insert(member, message.left(4096));
    }
    void checkLogin() override { ++changes; }
    void answerArrived(const QString&) override { ++changes; }
    void settingTimerCancel() override { ++changes; }
    void alert(TextKey, std::function<void()>) override { ++changes; }
    void alertText(const QString&, std::function<void()>) override { ++changes; }
    void goTo(const QString&, Transition) override { ++changes; }
    void sendMessage(const QString&) override { ++changes; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    CountingHost host;
    host.page = kPages.at(data[0] % kPages.size());
    host.onlyRead = data[0] & 0x80 ? 1 : 0;
    for (const QString& name : kHooks)
        host.registry.set(name, &host.hookOwner, [&host](const QStringList&) { ++host.changes; });
    Dispatcher dispatcher(host);
    const QByteArray rest = fuzz::bytes(data + 2, size - 2);
    const QStringList zonesBefore = host.zones, actionsBefore = host.actions;

    if (data[1] % 2 == 0) {
        // A raw line as the link hands it on.
        const QString line = QString::fromLatin1(rest);
        dispatcher.SocCallBack(line);
        const qsizetype start = line.indexOf(QLatin1String("YY"));
        const qsizetype bodyLength = start < 0 ? 0 : line.size() - start - 4;
        const bool decodes =
            bodyLength > 0 && !codec::decodeFunc(line.mid(start + 2, bodyLength)).isEmpty();
        if (line != QLatin1String("msg:success 0") && !decodes) {
            FUZZ_CHECK(host.changes == 0);
            FUZZ_CHECK(host.zones == zonesBefore && host.actions == actionsBefore);
        }
    } else {
        // A well formed frame for this app, so that the rules behind the checks are reached.
        QString text = QString::fromLatin1(rest.toHex().toUpper());
        text = text.left(16).leftJustified(16, QLatin1Char('F')) + kMe.left(15) + QLatin1Char('0') +
               text.mid(16);
        const QString frame = codec::encodeFunc(text, 2 + data[1] % 254);
        FUZZ_CHECK(!frame.isEmpty());
        dispatcher.SocCallBack(frame);
        FUZZ_CHECK(host.zones.size() == zonesBefore.size());
    }
    return 0;
}

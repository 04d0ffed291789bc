// The app measured as a user meets it, in this process, against vigil-sim started as its own
// program. Every time comes from a frame the window actually swapped or from a socket; nothing
// here waits by sleeping: waits block in the event loop until something arrives.
//  - tap -> new state drawn: a tap on arm or disarm through the window until the first swapped
//    frame after the main menu shows the new state; interleaved with it, the simulator's round
//    trip for the very same command on a raw relay connection of the same user, each of them
//    from the same settled start;
//  - idle on the main menu for 70 s once the blink has ended (long enough for the minute's
//    periodic work): frames and the process's wake-ups (voluntary context switches, every
//    thread) a minute, and the main thread's wake-ups named by what woke it;
//  - peak memory (VmHWM) at the main menu, after a tour of every screen, and after a second tour
//    (VIGIL_BENCH_TOUR_DETAIL=1 prints it after each screen, with what of it is heap, files and
//    glibc's allocated and free heap, and after the tour which mappings grew; on standard error).
//  - with "list": the event list at 1,000 notes instead (below).
// Prints one "key value" line per figure. Usage: panel_bench PATH-TO-vigil-sim [commands [list]]
#include "App.h"
#include "CredentialStore.h"
#include "CurrentView.h"
#include "DesktopPush.h"
#include "DriveDoor.h"
#include "HeapRelease.h"
#include "PromptDrawing.h"
#include "ScreenRegistry.h"
#include "codec.h"
#include "eventList.h"
#include "mainMenu.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs the event loop until cond holds, re-checking after every batch of events; blocks while
// nothing happens. False when ms pass first.
bool waitUntil(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer wake; // only so that the loop returns once the time is up
    wake.setSingleShot(true);
    wake.start(ms);
    while (!cond()) {
        if (t.elapsed() >= ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the event loop run for ms (for settling, never for a figure).
void runFor(int ms) {
    QEventLoop loop;
    // Precise: a coarse timer may wake the thread early and send it back to sleep, one wake-up
    // that would be the benchmark's own.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs fn from inside a running event loop, as a tap's handler would: what it leaves for later
// (a view's deferred deletion) then goes at the end of the turn, as in the app.
void fromEventLoop(const std::function<void()>& fn) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        fn();
        loop.quit();
    });
    loop.exec();
}

qint64 statusField(const QString& path, const char* field) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray want = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(want))
            return line.mid(want.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double statusMiB(const char* field) {
    return double(statusField(QStringLiteral("/proc/self/status"), field)) / 1024.0;
}

// Resident KiB of each mapping, by file name ("[anon]" for unnamed ones), for the tour's detail.
QMap<QString, qint64> residentByMapping() {
    QMap<QString, qint64> kib;
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly)) return kib;
    QString name;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.endsWith(':')) { // a field of the mapping above
            if (first == "Rss:")
                kib[name] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
            continue;
        }
        const QList<QByteArray> parts = line.simplified().split(' ');
        name = parts.size() >= 6 ? QString::fromUtf8(parts.mid(5).join(' '))
                                 : QStringLiteral("[anon]");
    }
    return kib;
}

double vmHwmMiB() {
    return statusMiB("VmHWM");
}

// Context switches of the whole process, the threads that ended meanwhile included (a pool's idle
// thread ends after a while; its switches leave /proc/self/task with it).
qint64 processSwitches(bool voluntary = true) {
    struct rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return voluntary ? use.ru_nvcsw : use.ru_nivcsw;
}

// Each thread's name and voluntary switches (VIGIL_BENCH_IDLE_DETAIL=1: which thread woke).
QMap<QString, qint64> switchesByThread() {
    QMap<QString, qint64> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(t) + QStringLiteral("/comm"));
        const QString name = comm.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(comm.readAll()).trimmed()
                                 : QString();
        out.insert(
            name + QLatin1Char('/') + t,
            statusField(tasks.filePath(t) + QStringLiteral("/status"), "voluntary_ctxt_switches"));
    }
    return out;
}

void figure(const char* key, double value) {
    std::printf("%s %.3f\n", key, value);
}

// The threads beside this one that woke during a window, by name (a pool's threads share one):
// "idle_thread_NAME_wakeups" a minute and "idle_thread_NAME_count", the name in lower case with
// every other run of characters made one "_". A thread that ended meanwhile took its switches with
// it from /proc; what the process counted beyond the living threads is "idle_thread_ended_wakeups",
// and "idle_thread_ended_NAME_count" says how many of each name ended.
void threadFigures(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after,
                   qint64 processDelta, double perMinute) {
    const QString self = QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    const auto nameOf = [](const QString& key) {
        return key.left(key.lastIndexOf(QLatin1Char('/')))
            .toLower()
            .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"))
            .remove(QRegularExpression(QStringLiteral("^_|_$")))
            .toLatin1();
    };
    struct Sum {
        qint64 switches = 0;
        int count = 0;
    };
    std::map<QByteArray, Sum> woke;
    std::map<QByteArray, int> ended;
    qint64 living = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const qint64 n = it.value() - before.value(it.key());
        living += n;
        if (it.key().endsWith(self) || n == 0) continue;
        Sum& sum = woke[nameOf(it.key())];
        sum.switches += n;
        ++sum.count;
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key())) ++ended[nameOf(it.key())];
    for (const auto& [name, sum] : woke) {
        figure(("idle_thread_" + name + "_wakeups").constData(), double(sum.switches) * perMinute);
        figure(("idle_thread_" + name + "_count").constData(), sum.count);
    }
    if (ended.empty()) return;
    figure("idle_thread_ended_wakeups",
           double(std::max<qint64>(0, processDelta - living)) * perMinute);
    for (const auto& [name, count] : ended)
        figure(("idle_thread_ended_" + name + "_count").constData(), count);
}

// What woke the main thread while the app idles. Every turn of the event loop (from one return
// to its wait to the next; one that found work waiting is counted too, though it did not sleep)
// is named by what it handled: the relay link (its ping), the push channel, an
// exchange with the account service (the login check a relay frame brings), "Last heard" moving
// on; a turn that only draws or only runs the scheduler belongs to the named turn less than a
// second before it (the frame a change asked for), or else stands on its own.
class IdleWatch : public QObject {
public:
    struct Sum {
        int bursts = 0, wakeUps = 0, frames = 0;
    };
    IdleWatch(QQuickWindow& window, const RealClock& clock, mainMenu* menu)
        : m_window(window), m_clock(clock), m_menu(menu) {}

    void start() {
        m_since.start();
        qApp->installEventFilter(this);
        m_block = connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { endTurn(); }, Qt::DirectConnection);
        m_swap = connect(
            &m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_turn.frames; },
            Qt::DirectConnection);
        m_heard = connect(m_menu->lastHeard(), &LastHeardLine::changed, this,
                          [this] { m_turn.names.insert(QStringLiteral("last_heard")); });
    }
    // The turns that begin and end a window of windowMs are the bench's own.
    void stop(qint64 windowMs) {
        qApp->removeEventFilter(this);
        disconnect(m_block);
        disconnect(m_swap);
        disconnect(m_heard);
        endTurn();
        std::erase_if(m_turns, [&](const Turn& t) { return t.at < 2 || t.at > windowMs - 2; });
    }
    int wakeUps() const { return int(m_turns.size()); }
    // By item: how often it came, the wake-ups and the frames it took.
    std::map<QString, Sum> items() const {
        std::map<QString, Sum> out;
        QString last;
        qint64 lastAt = -1000000;
        for (const Turn& t : m_turns) {
            QString name = t.item();
            const bool follower = name.isEmpty();
            if (follower) name = t.at - lastAt < 1000 ? last : QStringLiteral("other");
            Sum& sum = out[name];
            if (!follower && (name != last || t.at - lastAt >= 1000)) ++sum.bursts;
            if (follower && name == QLatin1String("other")) ++sum.bursts;
            ++sum.wakeUps;
            sum.frames += t.frames;
            if (!follower) {
                last = name;
                lastAt = t.at;
            }
        }
        return out;
    }
    // VIGIL_BENCH_IDLE_DETAIL=1: every turn, on standard error.
    void print() const {
        for (const Turn& t : m_turns)
            std::fprintf(stderr, "idle: %8.3f s %-10s frames %d: %s\n", t.at / 1000.0,
                         qPrintable(t.item().isEmpty() ? QStringLiteral("-") : t.item()), t.frames,
                         qPrintable(t.what.join(QLatin1Char(' '))));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_inTurn) {
            m_inTurn = true;
            m_turn = {};
            m_turn.at = m_since.elapsed();
            m_clockWakes = m_clock.wakeUps();
        }
        QString what;
        if (e->type() == QEvent::SockAct) {
            for (QObject* up = o; up; up = up->parent()) {
                const char* c = up->metaObject()->className();
                if (!std::strcmp(c, "vigil::LineConnection")) what = QStringLiteral("relay_ping");
                if (!std::strcmp(c, "vigil::WebSocketClient")) what = QStringLiteral("push_ping");
                if (!std::strcmp(c, "vigil::HttpTransport")) what = QStringLiteral("login_check");
                if (!what.isEmpty()) break;
            }
            if (!what.isEmpty())
                m_turn.names.insert(what);
            else
                what = QStringLiteral("socket");
        } else if (e->type() == QEvent::Timer) {
            const QObject* owner = qobject_cast<QTimer*>(o) && o->parent() ? o->parent() : o;
            what = QStringLiteral("timer:") + QLatin1String(owner->metaObject()->className());
        } else if (e->type() == QEvent::UpdateRequest) {
            what = QStringLiteral("draw");
        } else {
            what = QStringLiteral("%1:%2")
                       .arg(int(e->type()))
                       .arg(QLatin1String(o->metaObject()->className()));
        }
        if (!m_turn.what.contains(what)) m_turn.what << what;
        return false;
    }

private:
    struct Turn {
        qint64 at = 0;
        int frames = 0;
        QSet<QString> names;
        QStringList what;
        // One name a turn, the link's before the exchange it brings.
        QString item() const {
            for (const char* n : {"relay_ping", "push_ping", "login_check", "last_heard"})
                if (names.contains(QLatin1String(n))) return QLatin1String(n);
            return {};
        }
    };
    void endTurn() {
        if (!m_inTurn) return;
        m_inTurn = false;
        if (m_clock.wakeUps() != m_clockWakes) m_turn.what << QStringLiteral("scheduler");
        m_turns.push_back(m_turn);
    }

    QQuickWindow& m_window;
    const RealClock& m_clock;
    mainMenu* m_menu;
    QElapsedTimer m_since;
    QMetaObject::Connection m_block, m_swap, m_heard;
    bool m_inTurn = false;
    int m_clockWakes = 0;
    Turn m_turn;
    std::vector<Turn> m_turns;
};

// A raw relay connection of the app's user: sends one command and blocks on the socket until
// the panel's state report comes back.
struct RawRelay {
    QTcpSocket socket;
    QByteArray buffer;
    QString me, device;

    bool open(const QString& host, quint16 port) {
        socket.connectToHost(host, port);
        if (!socket.waitForConnected(5000)) return false;
        socket.write(
            codec::encodeFunc(me + QStringLiteral("0000000000000000770100"), 0x44).toLatin1());
        return socket.waitForBytesWritten(5000);
    }
    // Milliseconds from the write to the line that reports a state; -1 on a timeout.
    double trip(const QString& command) {
        buffer += socket.readAll();
        buffer.clear();
        QElapsedTimer t;
        t.start();
        socket.write(codec::encodeFunc(me + device + command, 0x44).toLatin1());
        socket.flush();
        while (t.elapsed() < 5000) {
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QString line = QString::fromLatin1(buffer.left(end)).trimmed();
                buffer.remove(0, end + 1);
                const qsizetype yy = line.indexOf(QLatin1String("YY"));
                if (yy < 0) continue;
                const QString m = codec::decodeFunc(line.mid(yy + 2, line.size() - yy - 4));
                const QString code = m.mid(32, 4);
                if (code == QLatin1String("3101") || code == QLatin1String("3102"))
                    return double(t.nsecsElapsed()) / 1e6;
            }
            if (!socket.waitForReadyRead(5000)) break;
            buffer += socket.readAll();
        }
        return -1;
    }
};

} // namespace

int main(int argc, char** argv) {
    // VIGIL_BENCH_WINDOW=1: a real window, drawn as the environment says (QSG_RHI_BACKEND,
    // QT_QUICK_BACKEND), for the renderers compared under a virtual display.
    if (!qEnvironmentVariableIsSet("VIGIL_BENCH_WINDOW")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    vigil::keepLargeBlocksApart(); // as the app's main() does
    QGuiApplication application(argc, argv);
    vigil::keepFewPainterThreads(); // as the app's main() does
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: panel_bench PATH-TO-vigil-sim [commands]\n");
        return 2;
    }
    const int commands = std::max(2, args.size() > 2 ? args[2].toInt() : 200);

    QTemporaryDir simData, appData;
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(args[1], {"--data", simData.path(), "--relay-port", "0", "--api-port", "0",
                        "--web-port", "0"});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(60000)) {
        std::fprintf(stderr, "panel_bench: vigil-sim did not start\n");
        return 1;
    }
    const QString ready = QString::fromUtf8(sim.readLine()).trimmed();
    QHash<QString, QString> at;
    for (const QString& part : ready.mid(6).split(' '))
        at.insert(part.section('=', 0, 0), part.section('=', 1));

    Settings settings;
    settings.relayHost = at["relay"].section(':', 0, 0);
    settings.relayPort = quint16(at["relay"].section(':', 1).toUInt());
    settings.api = QUrl(at["api"]);
    settings.web = QUrl(at["web"]);
    settings.dataDir = appData.path();
    RealClock clock;
    DesktopPlatform platform;
    MemoryCredentialStore credentials;
    // The desktop's push channel, as the app has it: its side effects share the event loop.
    DesktopPushService push(settings.api, settings.dataDir);
    App app(settings, clock, platform, credentials, push);
    push.attach(app.scheduler());
    registerScreens(app.screens());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(&app))}});
    engine.load(QUrl(QStringLiteral("qrc:/Vigil/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    drawAnswersPromptly(*window, app.Soc());
    DriveDoor door(app, window);

    // The frame probe: the time of every frame the window swapped.
    QElapsedTimer since;
    since.start();
    std::atomic<int> frames{0};
    std::atomic<qint64> lastSwapNs{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            lastSwapNs = since.nsecsElapsed();
            ++frames;
        },
        Qt::DirectConnection);

    app.record().myLanguage = 1;
    app.start();
    QJsonObject answer;
    app.cloud().login("demo@vigil.test", "demo1234", "", "",
                      [&](const ServiceAnswer& a) { answer = a.object(); });
    if (!waitUntil([&] { return !answer.isEmpty(); }, 10000) ||
        answer.value("code").toInt() != 200) {
        std::fprintf(stderr, "panel_bench: sign-in failed\n");
        return 1;
    }
    AppState& s = app.state();
    s._myID = answer.value("myID").toString();
    s._myDeviceID = answer.value("deviceID").toString();
    s._myDeviceType = QStringLiteral("PN7214");
    app.manageTime();
    app.goTo(page::mainMenu);
    auto* menu = qobject_cast<mainMenu*>(app.screens().current());
    if (!menu) return 1;
    auto settled = [&] { return !app.busy().isVisible() && s.mainMenuWaiting == 0; };
    if (!waitUntil(settled, 10000)) {
        std::fprintf(stderr, "panel_bench: the main menu did not settle\n");
        return 1;
    }
    runFor(500);

    RawRelay raw;
    raw.me = s._myID;
    raw.device = s._myDeviceID;
    if (!raw.open(settings.relayHost, settings.relayPort)) return 1;
    runFor(200);

    // `panel_bench SIM COMMANDS list`: the event list at the simulator's most, 1,000 notes (the
    // raw connection's commands make them), every page fetched as a finger dragging past the end
    // would, then flicked from the first row to the last: frames a second, the worst frame, and
    // the peak memory once the end is reached.
    if (args.value(3) == QLatin1String("list")) {
        for (int i = 0; i < 1000; ++i)
            if (raw.trip(i % 2 ? QStringLiteral("310101") : QStringLiteral("310103")) < 0) return 1;
        runFor(1000);
        const double before = vmHwmMiB();
        fromEventLoop([&] { app.goTo(page::eventList); });
        auto* list = qobject_cast<eventList*>(app.screens().current());
        if (!list ||
            !waitUntil([&] { return !list->rowItems().isEmpty() && !list->isAsking(); }, 10000))
            return 1;
        while (!list->lastPage()) {
            fromEventLoop([&] { list->dragPastEnd(); });
            if (!waitUntil([&] { return !list->isAsking(); }, 10000)) return 1;
        }
        runFor(kTransitionMs + 500);
        QQuickItem* view = vigil::test::currentFlickable(window);
        if (!view) return 1;
        std::vector<qint64> swaps;
        auto probe = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] { swaps.push_back(since.nsecsElapsed()); }, Qt::DirectConnection);
        QElapsedTimer t;
        t.start();
        while (!view->property("atYEnd").toBool() && t.elapsed() < 120000) {
            if (!view->property("moving").toBool())
                QMetaObject::invokeMethod(view, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -4000.0));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        QObject::disconnect(probe);
        runFor(500);
        double worst = 0;
        for (size_t i = 1; i < swaps.size(); ++i)
            worst = std::max(worst, double(swaps[i] - swaps[i - 1]) / 1e6);
        figure("list_rows", double(list->rowItems().size()));
        figure("list_seconds", seconds);
        figure("list_fps", double(swaps.size()) / seconds);
        figure("list_worst_frame_ms", worst);
        figure("list_hwm_before_mib", before);
        figure("list_hwm_end_mib", vmHwmMiB());
        sim.terminate();
        sim.waitForFinished(10000);
        return 0;
    }

    // The state a command leads to, as the main menu shows it.
    const auto stateOf = [](const QString& command) { return command == "310103" ? 3 : 1; };

    // Where a finger touches the arm and disarm buttons: found once through the drive door (the
    // menu does not move), so that the figure starts at the touch and holds none of the door's
    // search for the item.
    auto centreOf = [&](const char* id) {
        QQuickItem* item = door.item(QString::fromLatin1(id));
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
    };
    const QPointF armAt = centreOf("arm"), disarmAt = centreOf("disarm");
    if (armAt.isNull() || disarmAt.isNull()) {
        std::fprintf(stderr, "panel_bench: no arm or disarm button on the main menu\n");
        return 1;
    }
    auto touch = [&](const QPointF& at) {
        const QPointF global = window->mapToGlobal(at.toPoint());
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    };
    const bool tapDetail = qEnvironmentVariableIsSet("VIGIL_BENCH_TAP_DETAIL");

    // Tap through the window; milliseconds from the tap to the first frame swapped after the
    // menu shows the state. -1 on a timeout.
    std::vector<double> shownAt; // tap -> the menu's state changed, before it is drawn
    std::vector<double> heardAt; // tap -> the relay's report reached the raw connection
    auto tapTo = [&](const QString& command) -> double {
        const int want = stateOf(command);
        std::atomic<qint64> stated{-1};
        qint64 heard = -1;
        auto c = QObject::connect(menu, &mainMenu::statusChanged, [&] {
            if (menu->shownState() == want && stated < 0) stated = since.nsecsElapsed();
        });
        // The raw connection is bound to the same panel: it hears the report when the app does.
        auto h = QObject::connect(&raw.socket, &QTcpSocket::readyRead, [&] {
            if (heard < 0) heard = since.nsecsElapsed();
        });
        // VIGIL_BENCH_TAP_DETAIL=1: when each frame began (s) and was swapped (w), and when the
        // touch's handling returned (h), one line a tap on standard error.
        std::vector<std::pair<char, qint64>> marks;
        QMetaObject::Connection began, swapped;
        if (tapDetail) {
            auto mark = [&](char what) { marks.push_back({what, since.nsecsElapsed()}); };
            began = QObject::connect(
                window, &QQuickWindow::beforeSynchronizing, window, [=] { mark('s'); },
                Qt::DirectConnection);
            swapped = QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [=] { mark('w'); },
                Qt::DirectConnection);
        }
        const qint64 t0 = since.nsecsElapsed();
        touch(command == "310103" ? armAt : disarmAt);
        if (tapDetail) marks.push_back({'h', since.nsecsElapsed()});
        const bool ok = waitUntil([&] { return stated >= 0 && lastSwapNs > stated; }, 10000);
        QObject::disconnect(c);
        QObject::disconnect(h);
        if (tapDetail) {
            QObject::disconnect(began);
            QObject::disconnect(swapped);
            QString line = QStringLiteral("tap: state %1").arg((stated - t0) / 1e6, 0, 'f', 2);
            for (const auto& [what, at] : marks)
                line += QStringLiteral(" %1%2").arg(what).arg((at - t0) / 1e6, 0, 'f', 2);
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
        if (ok) shownAt.push_back(double(stated - t0) / 1e6);
        if (ok && heard >= 0) heardAt.push_back(double(heard - t0) / 1e6);
        return ok ? double(lastSwapNs - t0) / 1e6 : -1;
    };
    // After a raw command the app hears the same report; let it draw it before the next tap.
    auto appShows = [&](const QString& command) {
        const int want = stateOf(command);
        const int f = frames;
        waitUntil([&] { return menu->shownState() == want && frames > f && settled(); }, 10000);
    };

    // In quadruples (app arm, raw disarm, raw arm, app disarm) so that both sides send the same
    // commands, each one changing the state, interleaved in time.
    std::vector<double> taps, trips;
    int lost = 0;
    // Each tap and each raw trip starts from the same settled state: a person taps a settled
    // screen, not within a frame of the last report, and after an idle while both processes (and
    // the machine's caches) wake up alike, so the two figures differ only by the app's own work.
    auto settleAsAPersonWould = [&] {
        waitUntil(settled, 5000);
        runFor(100);
    };
    for (int i = 0; i < commands / 2; ++i) {
        settleAsAPersonWould();
        const double a = tapTo("310103");
        settleAsAPersonWould();
        const double b = raw.trip("310101");
        appShows("310101");
        settleAsAPersonWould();
        const double c = raw.trip("310103");
        appShows("310103");
        settleAsAPersonWould();
        const double d = tapTo("310101");
        for (double tap : {a, d})
            tap >= 0 ? taps.push_back(tap) : void(++lost);
        for (double trip : {b, c})
            trip >= 0 ? trips.push_back(trip) : void(++lost);
    }
    figure("tap_count", double(taps.size()));
    figure("tap_lost", lost);
    figure("tap_p50_ms", percentile(taps, 0.5));
    figure("tap_p99_ms", percentile(taps, 0.99));
    figure("tap_heard_p50_ms", percentile(heardAt, 0.5));
    figure("tap_heard_p99_ms", percentile(heardAt, 0.99));
    figure("tap_state_p50_ms", percentile(shownAt, 0.5));
    figure("tap_state_p99_ms", percentile(shownAt, 0.99));
    figure("trip_p50_ms", percentile(trips, 0.5));
    figure("trip_p99_ms", percentile(trips, 0.99));
    std::fflush(stdout);
    // VIGIL_BENCH_TAPS_ONLY=1: stop here, for a profile of the taps alone, with what is resident
    // and how much of it is the OpenGL driver's libraries.
    if (qEnvironmentVariableIsSet("VIGIL_BENCH_TAPS_ONLY")) {
        qint64 driver = 0;
        const auto mapped = residentByMapping();
        for (auto it = mapped.begin(); it != mapped.end(); ++it)
            if (it.key().contains(QLatin1String("dri")) ||
                it.key().contains(QLatin1String("LLVM")) ||
                it.key().contains(QLatin1String("gallium")) ||
                it.key().contains(QLatin1String("libGL")))
                driver += it.value();
        figure("rss_mib", statusMiB("VmRSS"));
        figure("hwm_mib", vmHwmMiB());
        figure("gl_driver_rss_mib", driver / 1024.0);
        return 0;
    }

    // Idle: the last blink ends within 3 s of the last answer. The window is long enough to see
    // the periodic work (the relay pings once a minute, the push channel too, and "Last heard"
    // moves on a minute after the last frame from the panel).
    runFor(4000);
    const int idleMs = 1000 * std::max(1, qEnvironmentVariableIntValue("VIGIL_BENCH_IDLE_S") > 0
                                              ? qEnvironmentVariableIntValue("VIGIL_BENCH_IDLE_S")
                                              : 70);
    IdleWatch watch(*window, clock, menu);
    const int frames0 = frames;
    const qint64 switches0 = processSwitches();
    const qint64 taken0 = processSwitches(false);
    const auto byThread0 = switchesByThread();
    watch.start();
    runFor(idleMs);
    watch.stop(idleMs);
    const bool idleDetail = qEnvironmentVariableIsSet("VIGIL_BENCH_IDLE_DETAIL");
    if (idleDetail) {
        const auto byThread = switchesByThread();
        for (auto it = byThread.begin(); it != byThread.end(); ++it)
            if (it.value() != byThread0.value(it.key()))
                std::fprintf(stderr, "idle: thread %s switched %lld times\n", qPrintable(it.key()),
                             it.value() - byThread0.value(it.key()));
        watch.print();
    }
    const double perMinute = 60000.0 / idleMs;
    figure("idle_s", idleMs / 1000.0);
    figure("idle_frames_per_min", (frames - frames0) * perMinute);
    // Less the one switch of the window itself: this thread going to sleep into it. A thread
    // that sleeps cannot be preempted; the preemptions (a busy machine taking the processor
    // from this thread on its way into or out of the window) are printed apart.
    figure("idle_wakeups_per_min", double(processSwitches() - switches0 - 1) * perMinute);
    figure("idle_main_wakeups_per_min", watch.wakeUps() * perMinute);
    figure("idle_preempted_per_min", double(processSwitches(false) - taken0) * perMinute);
    threadFigures(byThread0, switchesByThread(), processSwitches() - switches0, perMinute);
    for (const auto& [item, sum] : watch.items()) {
        const QByteArray key = "idle_item_" + item.toLatin1();
        figure((key + "_times").constData(), sum.bursts * perMinute);
        figure((key + "_wakeups").constData(), sum.wakeUps * perMinute);
        figure((key + "_frames").constData(), sum.frames * perMinute);
    }
    std::fflush(stdout);

    // Memory: at the main menu, then after visiting every screen, twice.
    const double atMenu = vmHwmMiB();
    // Read only for the detail: the read itself takes heap, and would count in the tour.
    const bool tourDetail = qEnvironmentVariableIsSet("VIGIL_BENCH_TOUR_DETAIL");
    const auto mappedAtMenu = tourDetail ? residentByMapping() : QMap<QString, qint64>();
    auto tour = [&] {
        QStringList names = app.screens().names();
        names.sort();
        for (const QString& name : names) {
            const int f = frames;
            fromEventLoop([&] { app.goTo(name); });
            waitUntil([&] { return frames > f; }, 3000);
            runFor(kTransitionMs + 100);
            while (app.alerts().isOpen())
                app.alerts().answer(0);
            app.busy().hide();
            if (tourDetail) {
                const struct mallinfo2 heap = mallinfo2();
                // Shared memory is the script engine's heap (a memfd mapping).
                std::fprintf(stderr,
                             "tour %s %.1f (now: heap and other anonymous %.1f, files and shared "
                             "%.1f; allocated %.1f, free in the heap %.1f)\n",
                             qPrintable(name), vmHwmMiB(), statusMiB("RssAnon"),
                             statusMiB("RssFile") + statusMiB("RssShmem"),
                             double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0);
            }
        }
        fromEventLoop([&] { app.goTo(page::mainMenu); });
        runFor(1000);
    };
    tour();
    const double afterTour = vmHwmMiB();
    if (tourDetail) {
        const auto mapped = residentByMapping();
        for (auto it = mapped.begin(); it != mapped.end(); ++it)
            if (it.value() - mappedAtMenu.value(it.key()) >= 64)
                std::fprintf(stderr, "tour grew %s by %lld KiB\n", qPrintable(it.key()),
                             it.value() - mappedAtMenu.value(it.key()));
    }
    tour();
    const double afterSecond = vmHwmMiB();
    figure("hwm_menu_mib", atMenu);
    figure("hwm_tour_mib", afterTour);
    figure("hwm_tour2_mib", afterSecond);
    std::fflush(stdout);
    sim.terminate();
    sim.waitForFinished(10000);
    return 0;
}

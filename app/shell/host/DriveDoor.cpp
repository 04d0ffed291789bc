#include "DriveDoor.h"

#include "Accessibility.h"
#include "App.h"
#include "MyPickerWheel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vigil {

namespace {
// The limit, 1048576 bytes, applies to what is left in the buffer once the complete lines have
// been taken out, so many short commands arriving together do not count against it.
constexpr qsizetype kMaxCommand = 1024 * 1024;

QString textOf(const QQuickItem* item) {
    const QMetaObject* mo = item->metaObject();
    // A masked field shows its mask, never the password.
    const int echo = mo->indexOfProperty("echoMode");
    // Echo mode 0 is the normal, readable one, so an ordinary field goes on to its text property
    // below. An item with neither property gives an empty string.
    if (echo >= 0 && item->property("echoMode").toInt() != 0 &&
        mo->indexOfProperty("displayText") >= 0)
        return item->property("displayText").toString();
    if (mo->indexOfProperty("text") >= 0) return item->property("text").toString();
    return {};
}

// What a person reads on an item: its own text, or else the visible texts inside it, in order
// (a composite row answers with what it shows).
QString visibleTextOf(const QQuickItem* item) {
    QString own = textOf(item);
    if (!own.isEmpty()) return own;
    QStringList parts;
    const auto children = item->childItems();
    for (const QQuickItem* child : children) {
        if (!child->isVisible() || child->opacity() <= 0) continue;
        const QString t = visibleTextOf(child);
        if (!t.isEmpty()) parts << t;
    }
    return parts.join(QLatin1Char(' '));
}

// Where the item lies in the window, in window pixels: a script compares it with the window's
// size to find what lies outside, or what a list has scrolled away.
QJsonObject rectOf(const QQuickItem* item) {
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    auto px = [](qreal v) { return std::round(v * 10) / 10; };
    return {
        {"x", px(r.x())}, {"y", px(r.y())}, {"width", px(r.width())}, {"height", px(r.height())}};
}

bool hasProperty(const QQuickItem* item, const char* name) {
    return item->metaObject()->indexOfProperty(name) >= 0;
}

// Items that Qt's own controls name inside themselves (a button's "label") are not ours.
bool isQtInternal(const QQuickItem* item) {
    const QQmlContext* context = qmlContext(item);
    if (!context) return true; // made by a control's C++ code
    const QUrl url = context->baseUrl();
    return url.path().startsWith(QLatin1String("/qt-project.org/")) || url.isLocalFile();
}

// Moves every scrolling area around an item so that the item lies within it, as a finger
// scrolls a row into view before touching it.
void scrollIntoView(QQuickItem* item) {
    // Rows are placed by their column on the next polish: place them first.
    QList<QQuickItem*> chain;
    // Prepending puts the outermost ancestor first. A parent's polish may move or resize its
    // children, so polishing from the item outwards would work from places that are about to
    // change.
    for (QQuickItem* p = item; p; p = p->parentItem())
        chain.prepend(p);
    for (QQuickItem* p : chain)
        p->ensurePolished();
    // Goes from the innermost scrolling area outwards and maps the rectangle again for each one,
    // since moving an inner area changes where the item lies in the outer ones.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable")) continue;
        const QRectF r = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        // Finds the smallest move that shows the item. In a view 400 high, a row from 380 to 440
        // moves the content by 40, so its bottom meets the edge. An item from 10 to 500 overshoots
        // by 100 but moves by 10 only: the smaller value keeps its top in sight when the whole
        // cannot fit.
        auto along = [p](const char* pos, const char* origin, const char* size, qreal viewSize,
                         qreal from, qreal to) {
            qreal delta = 0;
            if (from < 0)
                delta = from;
            else if (to > viewSize)
                delta = std::min(to - viewSize, from);
            if (delta == 0) return;
            // The content's origin need not be 0 in a list, so the range starts there. Content
            // shorter than the view gives high equal to low, which keeps the clamp's bounds in
            // order and leaves no room to scroll.
            const qreal low = p->property(origin).toReal();
            const qreal high = std::max(low, low + p->property(size).toReal() - viewSize);
            p->setProperty(pos, std::clamp(p->property(pos).toReal() + delta, low, high));
        };
        along("contentY", "originY", "contentHeight", p->height(), r.top(), r.bottom());
        along("contentX", "originX", "contentWidth", p->width(), r.left(), r.right());
    }
}

// A parent comes before its children in the result. An item without a usable name is left out, but
// the walk still goes through it, because named items may stand inside a control's own parts.
void collect(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item) return;
    if (!item->objectName().isEmpty() && !isQtInternal(item)) out.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, out);
}

// With a name used twice, the first in depth-first order wins. A null root gives an empty list and
// so a null result.
QQuickItem* findNamed(QQuickItem* root, const QString& id) {
    QList<QQuickItem*> items;
    collect(root, items);
    for (QQuickItem* i : items)
        if (i->objectName() == id) return i;
    return nullptr;
}

void collectLists(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item) return;
    if (item->inherits("QQuickItemView")) out.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collectLists(child, out);
}

// The number an id ends in ("onPartial60": 60), or 0.
int trailingNumber(const QString& id) {
    qsizetype start = id.size();
    while (start > 0 && id.at(start - 1).isDigit())
        --start;
    // Nine digits at most are read, so the largest result is 999999999, which fits an int. An id
    // with no digits at its end leaves start at the full length and gives 0.
    return start < id.size() ? id.mid(start, 9).toInt() : 0;
}

// A list builds only the rows on the screen and near it; a person looking for one further away
// scrolls until it shows. The row the id's number names comes first ("onPartial60": the 60th
// row), then every row in turn. The list stays where the item showed; with no such item it goes
// back where it was.
QQuickItem* scrollToRow(QQuickItem* view, const QString& id) {
    QList<QQuickItem*> lists;
    collectLists(view, lists);
    for (QQuickItem* list : lists) {
        const int count = list->property("count").toInt();
        const QMetaObject* mo = list->metaObject();
        // The list's C++ type is private to Qt, so the values of its position modes are looked up
        // by name through the meta-object. A view without that enumeration is passed over.
        const int modes = mo->indexOfEnumerator("PositionMode");
        if (!list->isVisible() || count <= 0 || modes < 0) continue;
        const int contain = mo->enumerator(modes).keyToValue("Contain");
        const int beginning = mo->enumerator(modes).keyToValue("Beginning");
        auto rowAt = [list](int index) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
            return row;
        };
        // Where the list was: the row at its top and how far it was scrolled past that row's top
        // (the list's own offsets move as it learns the heights of rows it builds).
        const qreal oldY = list->property("contentY").toReal();
        // Stays -1 when no row lies at the top left of the visible part; the restoring step below
        // then has only the old offset to go by.
        int top = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, top),
                                  Q_ARG(qreal, list->property("contentX").toReal()),
                                  Q_ARG(qreal, oldY));
        const QQuickItem* topRow = top >= 0 ? rowAt(top) : nullptr;
        // For a row at 300 and an offset of 320 this is 20. If that row is at 340 after the
        // search, the offset is restored as 360, and the same part of the same row is at the top
        // again.
        const qreal intoTop = topRow ? oldY - topRow->y() : 0;
        auto show = [&](int index) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                      Q_ARG(int, contain));
            // Without a forced layout the new rows would be built at a later polish, and the name
            // search on the next line would miss them.
            QMetaObject::invokeMethod(list, "forceLayout");
            return findNamed(list, id);
        };
        // The number in an id counts from 1 and the list's index from 0, so "onPartial60" tries
        // index 59. This is a shortcut: a wrong guess costs one jump, and the full pass below
        // still runs.
        if (const int n = trailingNumber(id); n >= 1 && n <= count)
            if (QQuickItem* found = show(n - 1)) return found;
        // Rows seen built are not looked for again.
        QList<bool> seen(count, false);
        for (int index = 0; index < count; ++index) {
            if (seen[index]) continue;
            if (QQuickItem* found = show(index)) return found;
            // Rows that exist now were just searched by show, so the pass can jump past them. If
            // showing index 0 builds rows 0 to 11, the next index shown is 12, and a long list
            // takes about one step for each group of built rows.
            for (int k = 0; k < count; ++k)
                seen[k] = seen[k] || rowAt(k) != nullptr;
        }
        if (top < 0) {
            list->setProperty("contentY", oldY);
            continue;
        }
        // Going to the row first makes the list build it again, since the search may have dropped
        // it; the exact offset can be set only once its present position is known.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, top),
                                  Q_ARG(int, beginning));
        if (const QQuickItem* row = rowAt(top)) list->setProperty("contentY", row->y() + intoTop);
    }
    return nullptr;
}

// Turns a picker wheel to one of its labels as a finger would: strokes of at most four rows, one
// small move per displayed frame, held still before it lifts so that the wheel snaps there
// instead of coasting, until the wheel has settled on the label.
void pickOnWheel(App& app, QQuickWindow* window, QQuickItem* item, const QString& label,
                 const std::function<void(const QJsonObject&)>& reply) {
    auto* wheel = qobject_cast<MyPickerWheel*>(item->property("wheel").value<QObject*>());
    if (!wheel) return reply({{"ok", false}, {"error", "not a picker wheel"}});
    // An unknown label is refused before any touch is sent, so the wheel does not move for it.
    const qsizetype index = wheel->labels().indexOf(label);
    if (index < 0) return reply({{"ok", false}, {"error", "the wheel has no label " + label}});

    // The state of one pick, shared by the frame callback and the send helper and kept alive by
    // them after this function has returned. The guarded pointers become null if the screen goes
    // away between two frames.
    struct Finger {
        enum Phase { Look, Move, Hold } phase = Look;
        QPointer<QQuickItem> item;
        QPointer<MyPickerWheel> wheel;
        QPointer<QQuickWindow> window;
        qreal target = 0;   // the strip position that centres the label
        qreal x = 0, y = 0; // the finger, in the wheel's own frame
        qreal dy = 0;       // each frame's move
        int steps = 0, frames = 0, strokes = 0;
        Scheduler::Id frame = 0;
    };
    auto f = std::make_shared<Finger>();
    f->item = item;
    f->wheel = wheel;
    f->window = window;
    // Later labels lie at more negative positions: with a pitch of 40, the label at index 3 is
    // centred at -120.
    f->target = -qreal(index) * wheel->pitch();
    Scheduler& scheduler = app.scheduler();
    auto send = [f](QEvent::Type type) {
        const QPointF scene = f->item->mapToScene(QPointF(f->x, f->y));
        const QPointF global = f->window->mapToGlobal(scene.toPoint());
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, scene, scene, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(f->window, &event);
    };
    f->frame =
        scheduler.everyFrame(QStringLiteral("drivePick"), [f, send, reply, label, &scheduler] {
            // Each ending goes through here, so the frame callback is cancelled and the reply runs
            // once.
            auto finish = [&](const QJsonObject& answer) {
                scheduler.cancelId(f->frame);
                reply(answer);
            };
            if (!f->item || !f->wheel || !f->window)
                return finish({{"ok", false}, {"error", "the wheel went away"}});
            // The whole pick gets 1800 frames, about 30 seconds at 60 frames a second, counting
            // those spent waiting for the wheel to rest.
            if (++f->frames > 60 * 30)
                return finish({{"ok", false}, {"error", "the wheel did not settle"}});
            MyPickerWheel& w = *f->wheel;
            switch (f->phase) {
            case Finger::Look: {
                // A new stroke waits until the last one has played out, because the distance left
                // is measured from the wheel's position. A wheel that has not been moved need not
                // report that it is settled.
                if (w.gliding() || w.dragging() || (w.moved() && !w.settled())) return;
                // Tested before a stroke is started, so a wheel already on the label answers
                // without being touched.
                if (w.getValue() == label) return finish({{"ok", true}, {"text", w.getValue()}});
                if (++f->strokes > 20)
                    return finish({{"ok", false}, {"error", "the wheel would not turn"}});
                // The strip follows the finger: drag by what is left, four rows at most.
                const qreal h = w.height();
                // With a height of 200, a target of -600 and a position of 0, left is -160. The
                // finger starts at 180 and makes 20 moves of -8 to end at 20, so the stroke is
                // centred on the wheel and stays inside it. The remaining distance is left to the
                // next strokes, and at most twenty are made.
                const qreal left = std::clamp(f->target - w.position(), -0.8 * h, 0.8 * h);
                f->x = f->item->width() / 2;
                f->y = h / 2 - left / 2;
                // Rounding up keeps each move to 8 units or less, and even a tiny correction is
                // split into two moves.
                f->steps = std::max(2, int(std::ceil(std::abs(left) / 8)));
                f->dy = left / f->steps;
                send(QEvent::MouseButtonPress);
                f->phase = Finger::Move;
                return;
            }
            case Finger::Move:
                f->y += f->dy;
                send(QEvent::MouseMove);
                if (--f->steps == 0) {
                    f->phase = Finger::Hold;
                    f->steps = 6; // frames at rest: the wheel's speed falls to nothing
                }
                return;
            case Finger::Hold:
                // The counter now measures rest: five frames pass with no event, and the sixth
                // lifts the finger. Look then decides whether another stroke is needed.
                if (--f->steps > 0) return;
                send(QEvent::MouseButtonRelease);
                f->phase = Finger::Look;
                return;
            }
        });
}
} // namespace

DriveDoor::DriveDoor(App& app, QQuickWindow* window, QObject* parent)
    : QObject(parent), m_app(app), m_window(window) {
    addBuiltInCommands();
}

void DriveDoor::listenOnStandardInput() {
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &DriveDoor::readInput);
}

void DriveDoor::addCommand(const QString& name,
                           const std::function<void(const QJsonObject&, Reply)>& handler) {
    // The door's own commands stay as they are.
    if (!m_commands.contains(name)) m_commands.insert(name, handler);
}

void DriveDoor::readInput() {
    char chunk[4096];
    // One read for each notification: the notifier has reported something to read, while a second
    // read could block the interface thread.
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
        // A closed input keeps reporting that it is readable, so the notifier must be switched off
        // or it would fire without end. The quit command goes to the back of the queue, so
        // commands already read are handled first, and it is silent because no command line asked
        // for it.
        m_stdin->setEnabled(false);
        m_queue.push_back(QJsonObject{{"cmd", "quit"}, {"silent", true}});
        runNext();
        return;
    }
    m_input.append(chunk, n);
    qsizetype end;
    // A chunk may hold several lines or part of one. What follows the last newline stays in the
    // buffer until later reads complete it.
    while ((end = m_input.indexOf('\n')) >= 0) {
        const QByteArray line = m_input.left(end).trimmed();
        m_input.remove(0, end + 1);
        if (line.isEmpty()) continue;
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        // A line that cannot be used is queued as a command too, so its error comes out in its
        // proper turn among the other answers.
        if (!doc.isObject())
            m_queue.push_back(QJsonObject{{"cmd", "__bad"}, {"why", err.errorString()}});
        else
            m_queue.push_back(doc.object());
    }
    if (m_input.size() > kMaxCommand) {
        m_input.clear();
        m_queue.push_back(QJsonObject{{"cmd", "__bad"}, {"why", "command line too long"}});
    }
    runNext();
}

void DriveDoor::runNext() {
    while (!m_busy && !m_queue.empty()) {
        const QJsonObject command = m_queue.front();
        m_queue.pop_front();
        // Must be set before the call, because many commands reply before handle returns. The flag
        // is then clear again and the loop goes on to the next command; with a later reply the
        // loop stops here.
        m_busy = true;
        const bool silent = command.value("silent").toBool();
        handle(command, [this, silent](const QJsonObject& answer) {
            if (!silent) {
                const QByteArray bytes =
                    QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                // Output to a pipe is normally held back until a buffer fills, so a script waiting
                // for its answer would be stuck without the flush.
                std::fflush(stdout);
            }
            m_busy = false;
            // Restarts the queue after a late reply. Going through the event loop lets the code
            // that replied finish first and avoids nesting one command inside another; after an
            // immediate reply it usually finds nothing to do.
            QTimer::singleShot(0, this, &DriveDoor::runNext);
        });
    }
}

QJsonObject DriveDoor::error(const QString& why) {
    return {{"ok", false}, {"error", why}};
}

// The view is looked up afresh at each call, since the host changes it as screens change. Null
// means no window, no host or no view, and the searches accept it.
QQuickItem* DriveDoor::currentView() const {
    if (!m_window) return nullptr;
    auto* host = m_window->findChild<QQuickItem*>(QStringLiteral("screenHost"));
    return host ? host->property("currentView").value<QQuickItem*>() : nullptr;
}

void DriveDoor::finishTransition() const {
    if (!m_window) return;
    if (auto* host = m_window->findChild<QQuickItem*>(QStringLiteral("screenHost")))
        QMetaObject::invokeMethod(host, "finishTransition");
}

QList<QQuickItem*> DriveDoor::namedItems() const {
    QList<QQuickItem*> items;
    collect(currentView(), items);
    return items;
}

QQuickItem* DriveDoor::item(const QString& id) const {
    if (id.isEmpty()) return nullptr;
    if (QQuickItem* found = findNamed(currentView(), id)) return found;
    // The alert's buttons belong to the window, not to a screen.
    if (m_window && id.startsWith(QLatin1String("alert")))
        if (QQuickItem* found = findNamed(m_window->contentItem(), id)) return found;
    // The last resort, because it moves lists. Even a command that only reads text can therefore
    // scroll the screen when its row is not built yet.
    return scrollToRow(currentView(), id);
}

void DriveDoor::mouse(QEvent::Type type, const QPointF& scenePos) {
    const QPointF global = m_window->mapToGlobal(scenePos.toPoint());
    // In Qt's mouse events the button is the one that caused the event, and buttons are those
    // still held afterwards. A move therefore has no causing button, and a release leaves none
    // held.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, scenePos, scenePos, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &event);
}

// Positioners and layouts place their children when the window next polishes; a touch that comes
// before the next frame must find the items where that frame will draw them.
static void settleLayout(QQuickItem* item) {
    QList<QQuickItem*> chain;
    for (QQuickItem* p = item; p; p = p->parentItem())
        chain.prepend(p);
    for (QQuickItem* p : chain)
        p->ensurePolished();
}

void DriveDoor::tap(QQuickItem* item) {
    settleLayout(item);
    // Aims at the centre of the item. The event is sent directly, so its handlers have run by the
    // time each mouse call returns.
    const QPointF local = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    mouse(QEvent::MouseButtonPress, local);
    mouse(QEvent::MouseButtonRelease, local);
}

QString DriveDoor::coveredBy(const QQuickItem* target) const {
    // The alert's own buttons are on top of everything.
    if (target && target->objectName().startsWith(QLatin1String("alert"))) return {};
    // An open alert is named first when the busy indicator shows as well.
    if (m_app.alerts().isOpen()) return QStringLiteral("covered by an alert");
    if (m_app.busy().isVisible()) return QStringLiteral("covered by the busy indicator");
    return {};
}

void DriveDoor::slide(QQuickItem* slider, int percent) {
    settleLayout(slider);
    // Where the standard slider puts a value: the handle's centre travels the groove less one
    // handle width.
    auto* handle = slider->property("handle").value<QQuickItem*>();
    const qreal handleWidth = handle ? handle->width() : 0;
    const qreal left = slider->property("leftPadding").toReal();
    const qreal extent = slider->property("availableWidth").toReal() - handleWidth;
    const qreal y = slider->height() / 2;
    // With a left padding of 6, an available width of 188 and a handle 28 wide, the extent is 160
    // and position 0.5 gives 6 + 14 + 80 = 100.
    auto xOf = [&](qreal position) { return left + handleWidth / 2 + position * extent; };
    const qreal from = slider->property("position").toReal();
    const qreal to = std::clamp(percent, 0, 100) / 100.0;
    // The press lands on the handle where it is now, so the drag starts from the slider's present
    // position.
    mouse(QEvent::MouseButtonPress, slider->mapToScene(QPointF(xOf(from), y)));
    constexpr int kSteps = 8;
    // From 0.2 to 1.0 the moves go to 0.3, 0.4 and so on. The eighth lands exactly on the goal, so
    // the release adds no further movement.
    for (int i = 1; i <= kSteps; ++i)
        mouse(QEvent::MouseMove,
              slider->mapToScene(QPointF(xOf(from + (to - from) * i / kSteps), y)));
    mouse(QEvent::MouseButtonRelease, slider->mapToScene(QPointF(xOf(to), y)));
}

bool DriveDoor::typeInto(QQuickItem* item, const QString& text) {
    tap(item);
    if (!item->hasActiveFocus()) return false;
    auto key = [this](int code, Qt::KeyboardModifiers mods, const QString& t) {
        QKeyEvent press(QEvent::KeyPress, code, mods, t);
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, code, mods, t);
        QCoreApplication::sendEvent(m_window, &release);
    };
    key(Qt::Key_A, Qt::ControlModifier, QString());
    key(Qt::Key_Backspace, Qt::NoModifier, QString());
    // One key a character: half of a surrogate pair is no character, and a field drops it.
    for (const char32_t c : text.toUcs4())
        key(0, Qt::NoModifier, QString::fromUcs4(&c, 1));
    return true;
}

void DriveDoor::handle(const QJsonObject& command, const Reply& reply) {
    const QString cmd = command.value("cmd").toString();
    if (!m_window) return reply(error(QStringLiteral("no window")));
    if (cmd == QLatin1String("__bad"))
        return reply(
            error(QStringLiteral("not a JSON object: ") + command.value("why").toString()));
    if (auto found = m_commands.constFind(cmd); found != m_commands.constEnd())
        return (*found)(command, reply);
    return reply(error(QStringLiteral("unknown command %1").arg(cmd)));
}

void DriveDoor::addBuiltInCommands() {
    using Handler = void (DriveDoor::*)(const QJsonObject&, const Reply&);
    auto add = [this](const char* name, Handler handler) {
        m_commands.insert(
            QLatin1String(name),
            [this, handler](const QJsonObject& c, const Reply& r) { (this->*handler)(c, r); });
    };
    add("page", &DriveDoor::page);
    add("wait", &DriveDoor::waitForPage);
    add("items", &DriveDoor::items);
    for (const char* touch : {"tap", "type", "text", "slide"})
        add(touch, &DriveDoor::touch);
    add("pick", &DriveDoor::pick);
    add("alert", &DriveDoor::alert);
    add("answer", &DriveDoor::answer);
    add("screens", &DriveDoor::screens);
    add("go", &DriveDoor::go);
    add("state", &DriveDoor::state);
    add("screenshot", &DriveDoor::screenshot);
    add("frame", &DriveDoor::frame);
    add("resume", &DriveDoor::resume);
    add("quit", &DriveDoor::quit);
}

void DriveDoor::page(const QJsonObject&, const Reply& reply) {
    const QString name = m_app.screens().currentName();
    reply({{"ok", true},
           {"page", name.isEmpty() ? QJsonValue() : QJsonValue(name)},
           {"busy", m_app.busy().isVisible()},
           {"alert", m_app.alerts().isOpen()}});
}

void DriveDoor::waitForPage(const QJsonObject& command, const Reply& reply) {
    const QString page = command.value("page").toString();
    const int ms = std::clamp(command.value("ms").toInt(5000), 0, 600000);
    auto* timer = new QTimer(this);
    auto deadline = std::make_shared<QDeadlineTimer>(ms);
    auto check = [this, page, deadline, timer, reply] {
        const QString now = m_app.screens().currentName();
        if (now == page || deadline->hasExpired()) {
            timer->deleteLater();
            QJsonObject answer{{"ok", now == page}, {"page", now}};
            if (now != page) answer.insert("error", QStringLiteral("still on %1").arg(now));
            reply(answer);
            return true;
        }
        return false;
    };
    if (check()) return;
    connect(timer, &QTimer::timeout, this, [check] { check(); });
    timer->start(20);
}

void DriveDoor::items(const QJsonObject&, const Reply& reply) {
    QJsonArray items;
    for (QQuickItem* i : namedItems()) {
        QJsonObject o{{"id", i->objectName()},          {"text", visibleTextOf(i)},
                      {"a11y", accessibility::name(i)}, {"visible", i->isVisible()},
                      {"enabled", i->isEnabled()},      {"rect", rectOf(i)}};
        if (hasProperty(i, "checked")) o.insert("checked", i->property("checked").toBool());
        // A slider's place in percent (the kit's slider says it in handlePercent; its value
        // is what the screen shows, for a screen reader).
        if (hasProperty(i, "handlePercent"))
            o.insert("value", i->property("handlePercent").toInt());
        else if (hasProperty(i, "position") && hasProperty(i, "value"))
            o.insert("value", qRound(i->property("value").toDouble()));
        items.append(o);
    }
    reply({{"ok", true},
           {"page", m_app.screens().currentName()},
           {"busy", m_app.busy().isVisible()},
           {"alert", m_app.alerts().isOpen()},
           {"window", QJsonObject{{"width", m_window->width()}, {"height", m_window->height()}}},
           {"items", items}});
}

// tap, type, text and slide: one named item of the screen.
void DriveDoor::touch(const QJsonObject& command, const Reply& reply) {
    const QString cmd = command.value("cmd").toString();
    const QString id = command.value("id").toString();
    if (cmd != QLatin1String("text")) finishTransition();
    QQuickItem* target = item(id);
    if (!target)
        return reply(
            error(QStringLiteral("no item %1 on %2").arg(id, m_app.screens().currentName())));
    if (cmd == QLatin1String("text")) return reply({{"ok", true}, {"text", visibleTextOf(target)}});
    if (!target->isVisible() || target->width() <= 0 || target->height() <= 0)
        return reply(error(QStringLiteral("item %1 is not visible").arg(id)));
    // A finger on something covered touches the cover, not the item: say so.
    if (const QString cover = coveredBy(target); !cover.isEmpty()) {
        if (cmd == QLatin1String("tap") || cmd == QLatin1String("slide")) tap(target);
        return reply(error(cover));
    }
    scrollIntoView(target);
    if (cmd == QLatin1String("tap")) {
        tap(target);
        return reply({{"ok", true}});
    }
    if (cmd == QLatin1String("slide")) {
        if (!hasProperty(target, "position") || !command.value("percent").isDouble())
            return reply(error(QStringLiteral("slide needs a slider and a percent")));
        slide(target, command.value("percent").toInt());
        return reply({{"ok", true}});
    }
    if (!typeInto(target, command.value("text").toString()))
        return reply(error(QStringLiteral("item %1 did not take the keyboard").arg(id)));
    reply({{"ok", true}, {"text", textOf(target)}});
}

void DriveDoor::pick(const QJsonObject& command, const Reply& reply) {
    const QString id = command.value("id").toString();
    finishTransition();
    QQuickItem* target = item(id);
    if (!target || !target->isVisible())
        return reply(error(
            QStringLiteral("no picker wheel %1 on %2").arg(id, m_app.screens().currentName())));
    if (const QString cover = coveredBy(target); !cover.isEmpty()) return reply(error(cover));
    pickOnWheel(m_app, m_window, target, command.value("text").toString(), reply);
}

void DriveDoor::alert(const QJsonObject&, const Reply& reply) {
    const Alerts& a = m_app.alerts();
    if (!a.isOpen()) return reply({{"ok", true}, {"alert", QJsonValue()}});
    reply({{"ok", true},
           {"alert", QJsonObject{{"title", a.title()},
                                 {"text", a.text()},
                                 {"buttons", QJsonArray::fromStringList(a.buttons())}}}});
}

void DriveDoor::answer(const QJsonObject& command, const Reply& reply) {
    const int button = command.value("button").toInt(-1);
    finishTransition();
    QQuickItem* target = item(QStringLiteral("alertButton%1").arg(button));
    if (!m_app.alerts().isOpen() || !target)
        return reply(error(QStringLiteral("no such alert button")));
    tap(target);
    reply({{"ok", true}});
}

void DriveDoor::screens(const QJsonObject&, const Reply& reply) {
    reply({{"ok", true}, {"screens", QJsonArray::fromStringList(m_app.screens().names())}});
}

// Straight to a screen, as a tour of every screen needs; only names the build has.
void DriveDoor::go(const QJsonObject& command, const Reply& reply) {
    const QString page = command.value("page").toString();
    if (!m_app.screens().names().contains(page))
        return reply(error(QStringLiteral("no screen %1").arg(page)));
    m_app.goTo(page);
    reply({{"ok", true}, {"page", m_app.screens().currentName()}});
}

void DriveDoor::state(const QJsonObject&, const Reply& reply) {
    reply({{"ok", true}, {"state", m_app.state().toJson()}});
}

void DriveDoor::screenshot(const QJsonObject& command, const Reply& reply) {
    const QString path = command.value("path").toString();
    if (path.isEmpty()) return reply(error(QStringLiteral("screenshot needs a path")));
    const QImage image = m_window->grabWindow();
    if (image.isNull() || !image.save(path))
        return reply(error(QStringLiteral("cannot write %1").arg(path)));
    reply({{"ok", true}, {"path", path}, {"width", image.width()}, {"height", image.height()}});
}

// Answers once the window has drawn a frame with a screen in it (start-up benchmark).
void DriveDoor::frame(const QJsonObject&, const Reply& reply) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_window, &QQuickWindow::frameSwapped, this, [this, connection, reply] {
        if (!m_app.screens().current()) return;
        disconnect(*connection);
        reply({{"ok", true}, {"page", m_app.screens().currentName()}});
    });
    m_window->update();
}

void DriveDoor::resume(const QJsonObject&, const Reply& reply) {
    m_app.returnFromBackground();
    reply({{"ok", true}});
}

void DriveDoor::quit(const QJsonObject&, const Reply& reply) {
    reply({{"ok", true}});
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace vigil

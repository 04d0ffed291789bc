/*
 * Holds the state and motion of a wheel of choices, and the rows that show them. Touches drag the
 * strip or pick a row; one scheduler callback per frame, step(), carries out the glide, the
 * coasting and the final settling. Position changes go through setPosition(), which deals the
 * choices out to a fixed set of rows before it signals the view. Gliding and coasting exclude each
 * other: select() marks the wheel settled, and press() ends a glide and clears that mark.
 */
#include "MyPickerWheel.h"

#include <QFont>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace vigil {

namespace {
const QString kFrameTag = QStringLiteral("myPickerWheel");

qreal easeOutCubic(qreal t) {
    const qreal u = 1 - t;
    return 1 - u * u * u;
}
} // namespace

WheelChoice::WheelChoice(const MyPickerWheel& wheel, int index, QObject* parent)
    : QObject(parent), m_wheel(wheel), m_index(index) {}
bool WheelChoice::shown() const {
    return m_index >= 1 && m_index <= m_wheel.labels().size();
}
QString WheelChoice::text() const {
    return m_wheel.labels().value(m_index - 1);
}
qreal WheelChoice::offset() const {
    return (m_index - 1) * m_wheel.pitch();
}
qreal WheelChoice::rowWidth() const {
    return m_wheel.width();
}
qreal WheelChoice::rowHeight() const {
    return m_wheel.pitch();
}
qreal WheelChoice::fontSize() const {
    return m_wheel.fontSize();
}
QString WheelChoice::font() const {
    return m_wheel.font().isEmpty() ? QFont().family() : m_wheel.font();
}
int WheelChoice::alignment() const {
    if (m_wheel.align() == QLatin1String("left")) return Qt::AlignLeft;
    if (m_wheel.align() == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignHCenter;
}
QColor WheelChoice::color() const {
    return m_wheel.highlighted() == m_index ? m_wheel.fontColorSelected() : m_wheel.fontColor();
}

MyPickerWheel::MyPickerWheel(Scheduler& scheduler, Options& options, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {
    // A transparent background would let touches through.
    if (options.columnColor.alphaF() == 0) options.columnColor.setAlphaF(0.01);
    if (!options.labels.isEmpty())
        options.startIndex = std::clamp(options.startIndex, 1, int(options.labels.size()));
    if (options.align != QLatin1String("left") && options.align != QLatin1String("right"))
        options.align = QStringLiteral("center");
    m_o = options;
    m_pitch = m_o.height / 5;
    m_cos = std::cos(qDegreesToRadians(m_o.rotation));
    m_sin = std::sin(qDegreesToRadians(m_o.rotation));
    // At most one row more than fit in the wheel shows, when the strip stands between two rows.
    const int rows = m_pitch > 0 ? int(std::ceil(m_o.height / m_pitch)) + 1 : 1;
    // With a height of 200 the pitch is 40, so six rows are made; they are reused for the wheel's
    // whole life.
    for (int i = 1; i <= rows; ++i)
        m_rows << new WheelChoice(*this, i, this);
    placeRows();
    attach();
    if (!m_o.labels.isEmpty()) select(m_o.startIndex);
}

MyPickerWheel::~MyPickerWheel() {
    // The frame callback captures this, so it must not outlive the wheel.
    if (m_frame) m_scheduler.cancelId(m_frame);
}

QVariantList MyPickerWheel::rows() const {
    QVariantList list;
    list.reserve(m_rows.size());
    for (WheelChoice* c : m_rows)
        list << QVariant::fromValue(static_cast<QObject*>(c));
    return list;
}

void MyPickerWheel::attach() {
    m_removed = false;
    // A remove() that no frame has acted on yet is simply undone; a second callback would run the
    // physics twice per frame.
    if (m_frame) return;
    m_frame = m_scheduler.everyFrame(kFrameTag, [this] { step(); });
}

// Projects a screen point onto the wheel's own up-down axis: y at 0 degrees, -x at 90.
qreal MyPickerWheel::axis(qreal x, qreal y) const {
    return y * m_cos - x * m_sin;
}

void MyPickerWheel::setPosition(qreal p) {
    if (p == m_position) return;
    m_position = p;
    placeRows();
    Q_EMIT positionChanged();
}

void MyPickerWheel::placeRows() {
    // The strip's top edge sits at (height - pitch) / 2 + position in the wheel; the first choice
    // whose lower edge is below the wheel's top can show. Row k shows the choice of the window
    // that it holds modulo the row count, so a move of one row hands on one row alone.
    if (!(m_pitch > 0)) return;
    const qreal top = (m_o.height - m_pitch) / 2 + m_position;
    // With height 200 at position 0, top is 80 and first is -1: choices -1 and 0 fill the space
    // above choice 1 with empty rows.
    const int first = int(std::floor(-top / m_pitch)) + 1;
    if (first != m_firstShown) {
        m_firstShown = first;
        const int n = int(m_rows.size());
        for (int k = 0; k < n; ++k) {
            // The remainder of a negative number is negative in C++, hence the second modulo. With
            // six rows and first going from 1 to 2, row 0 changes from choice 1 to 7 and the
            // others keep theirs.
            const int shift = ((k + 1 - first) % n + n) % n;
            m_rows[k]->setIndex(first + shift);
        }
    }
}

void MyPickerWheel::setHighlighted(int r) {
    if (r == m_highlighted) return;
    const int before = m_highlighted;
    m_highlighted = r;
    for (WheelChoice* row : m_rows)
        if (row->index() == before || row->index() == r) Q_EMIT row->colorChanged();
    Q_EMIT selectionChanged();
}

void MyPickerWheel::select(int r) {
    if (r < 1 || r > m_o.labels.size()) return;
    m_value = m_o.labels.at(r - 1);
    m_settled = true;
    m_gliding = true;
    m_glideFrom = m_position;
    // The value changes at once and only the strip takes time: at pitch 40, choice 3 comes to rest
    // at -80.
    m_glideTo = -(r - 1) * m_pitch;
    m_glideStart = m_scheduler.nowMs();
    if (m_highlighted == r)
        Q_EMIT selectionChanged(); // the value may still have changed
    else
        setHighlighted(r);
}

void MyPickerWheel::stepBy(int rows) {
    if (m_dragging || m_o.labels.isEmpty()) return;
    const int current = int(m_o.labels.indexOf(m_value)) + 1;
    select(std::clamp(current + rows, 1, int(m_o.labels.size())));
}

void MyPickerWheel::press(qreal x, qreal y) {
    // Starts the speed measurement afresh, so that samples from an earlier drag don't count
    // towards this one.
    m_history.fill(m_position);
    m_gliding = false;
    m_startX = x;
    m_startY = y;
    setHighlighted(0);
    m_settled = false;
    m_moved = false;
    m_dragging = true;
    // Keeps the grabbed point under the finger: a move to the same point leaves the position as it
    // is.
    m_grab = m_position - axis(x, y);
}

void MyPickerWheel::move(qreal x, qreal y, bool overWheel) {
    if (!m_dragging) return;
    // At height 200 the finger must travel more than 10, both directions added, before the touch
    // counts as a drag. The strip follows it even below that.
    if (overWheel && std::abs(y - m_startY) + std::abs(x - m_startX) > m_o.height / 20)
        m_moved = true;
    setPosition(axis(x, y) + m_grab);
}

void MyPickerWheel::release(qreal localY, bool onWheel) {
    m_dragging = false;
    if (!onWheel || m_moved) return;
    // The row under the finger, and only one of the five that show.
    const qreal fromCentre = localY - m_o.height / 2 - m_position;
    // The half rounds to the nearest row: at height 200 and position 0, a tap at 150 is 50 below
    // the centre and gives choice 2.
    const int r = int(std::floor(fromCentre / m_pitch + 0.5)) + 1;
    if (r < 1 || r > m_o.labels.size()) return;
    if (std::abs((r - 1) * m_pitch + m_position) < m_o.height / 2) select(r);
}

void MyPickerWheel::cancelTouch() {
    m_dragging = false;
}

void MyPickerWheel::step() {
    if (m_removed) {
        m_scheduler.cancelId(m_frame);
        m_frame = 0;
        return;
    }
    if (m_gliding) {
        // The share of the glide's time that has passed. The easing covers most of the way early:
        // at half time the strip has gone 0.875 of it.
        const qreal t = qreal(m_scheduler.nowMs() - m_glideStart) / kGlideMs;
        if (t >= 1) {
            m_gliding = false;
            setPosition(m_glideTo);
        } else {
            setPosition(m_glideFrom +
                        (m_glideTo - m_glideFrom) * easeOutCubic(std::max<qreal>(t, 0)));
        }
    }
    if (!m_dragging && m_moved && !m_settled && std::abs(m_v) > m_o.height / 100) {
        qreal p = m_position - m_v;
        m_v *= 19.0 / 20.0;
        // Beyond either end the speed also halves each frame, so an overshoot dies out quickly
        // before the wheel settles on a choice.
        if (p < lowerLimit() || p > 0) m_v /= 2;
        setPosition(p);
    } else if (!m_dragging && m_moved && !m_settled) {
        const int n = int(m_o.labels.size());
        // Picks the choice nearest the middle: position -50 at pitch 40 gives 2. The inner max
        // keeps the clamp's bounds in order when there are no labels; select() then ignores the 1.
        const int index =
            std::clamp(int(std::floor(-m_position / m_pitch + 1.5)), 1, std::max(n, 1));
        select(index);
    }
    if (m_dragging) {
        std::move(m_history.begin() + 1, m_history.end(), m_history.begin());
        m_history.back() = m_position;
        // The oldest sample is four frames back. A drag of 10 per frame gives -20, and since
        // coasting subtracts m_v, the strip runs on in the same direction.
        m_v = (m_history.front() - m_position) / 2;
    }
}

} // namespace vigil

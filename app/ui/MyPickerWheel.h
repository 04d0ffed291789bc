#pragma once

#include "Scheduler.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <array>

namespace vigil {

class MyPickerWheel;

// One row of a wheel's view: the choice it shows, where that sits on the strip and how it is
// painted. The view has only the rows that can be in view at once; as the strip moves, the row
// that leaves one edge takes the choice coming in at the other.
class WheelChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY choiceChanged)
    Q_PROPERTY(QString text READ text NOTIFY choiceChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY choiceChanged)
    Q_PROPERTY(qreal rowWidth READ rowWidth CONSTANT)
    Q_PROPERTY(qreal rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(qreal fontSize READ fontSize CONSTANT)
    Q_PROPERTY(QString font READ font CONSTANT)
    Q_PROPERTY(int alignment READ alignment CONSTANT)
    Q_PROPERTY(QString color READ colorName NOTIFY colorChanged)
public:
    WheelChoice(const MyPickerWheel& wheel, int index, QObject* parent);
    int index() const { return m_index; }
    // A choice past either end: the row shows nothing.
    bool shown() const;
    QString text() const;
    qreal offset() const;
    qreal rowWidth() const;
    qreal rowHeight() const;
    qreal fontSize() const;
    QString font() const;  // the family to draw with: the wheel's, else the app's
    int alignment() const; // Qt::AlignmentFlag for the text
    QColor color() const;
    QString colorName() const { return color().name(QColor::HexArgb); }

    void setIndex(int index) {
        if (index == m_index) return;
        m_index = index;
        Q_EMIT choiceChanged();
        Q_EMIT colorChanged();
    }

Q_SIGNALS:
    void choiceChanged();
    void colorChanged();

private:
    const MyPickerWheel& m_wheel;
    int m_index; // 1-based
};

// `_myPickerWheel`: a wheel of choices that follows the finger, coasts when flung and settles on
// one choice. All the physics run here, one step per displayed frame on the scheduler; the view
// only draws the strip at `position` and forwards touches.
class MyPickerWheel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal pitch READ pitch CONSTANT)
    Q_PROPERTY(qreal fontSize READ fontSize CONSTANT)
    Q_PROPERTY(QString font READ font CONSTANT)
    Q_PROPERTY(QString align READ align CONSTANT)
    // Colours as "#aarrggbb" texts for the view.
    Q_PROPERTY(QString columnColor READ columnColorName CONSTANT)
    Q_PROPERTY(qreal rotation READ rotation CONSTANT)
    // The strip's shift: the choice at offset -position stands in the middle.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    // The choice painted as selected (1-based), 0 while a touch is down.
    Q_PROPERTY(int highlighted READ highlighted NOTIFY selectionChanged)
    Q_PROPERTY(QString value READ getValue NOTIFY selectionChanged)
    // The view's rows (see WheelChoice).
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    static constexpr int kGlideMs = 300;

    struct Options {
        QStringList labels;
        int startIndex = 1;
        qreal width = 200;
        qreal height = 200; // five rows show
        qreal fontSize = 20;
        QString font;                             // a font family; empty: the system font
        QString align = QStringLiteral("center"); // "center", "left" or "right"
        QColor fontColor = QColor::fromRgbF(0.5, 0.5, 0.5, 1);
        QColor fontColorSelected = QColor(Qt::white);
        QColor columnColor = QColor(Qt::black);
        qreal rotation = 0; // degrees
    };

    // newPickerWheel: choice startIndex is selected at once and the strip glides to it. What the
    // wheel makes of the options (an invisible background made barely visible, so that it still
    // takes touches; a start outside the labels clamped) is written back into options.
    MyPickerWheel(Scheduler& scheduler, Options& options, QObject* parent = nullptr);
    ~MyPickerWheel() override;

    const QStringList& labels() const { return m_o.labels; }
    qreal width() const { return m_o.width; }
    qreal height() const { return m_o.height; }
    qreal pitch() const { return m_pitch; }
    qreal fontSize() const { return m_o.fontSize; }
    QString font() const { return m_o.font; }
    QString align() const { return m_o.align; }
    QColor fontColor() const { return m_o.fontColor; }
    QColor fontColorSelected() const { return m_o.fontColorSelected; }
    QColor columnColor() const { return m_o.columnColor; }
    QString columnColorName() const { return m_o.columnColor.name(QColor::HexArgb); }
    qreal rotation() const { return m_o.rotation; }
    qreal position() const { return m_position; }
    int highlighted() const { return m_highlighted; }
    QVariantList rows() const;
    // The text of the selected choice.
    Q_INVOKABLE QString getValue() const { return m_value; }

    // Touches. press and move take points in the screen's coordinates (the axis follows the
    // wheel's rotation); release takes the point's distance from the wheel's top edge in the
    // wheel's own frame, and whether it lies on the wheel.
    Q_INVOKABLE void press(qreal x, qreal y);
    Q_INVOKABLE void move(qreal x, qreal y, bool overWheel);
    Q_INVOKABLE void release(qreal localY, bool onWheel);
    Q_INVOKABLE void cancelTouch();
    // The view is gone: the step gives itself up on the next frame. attach() takes it up again
    // (a view drawn anew for the same wheel).
    Q_INVOKABLE void remove() { m_removed = true; }
    Q_INVOKABLE void attach();

    // One displayed frame.
    void step();
    // Selects choice r (1-based) and glides to it.
    void select(int r);
    // The keyboard's and a screen reader's turn: the choice rows further on (back when
    // negative), held at the ends.
    Q_INVOKABLE void stepBy(int rows);

    qreal lowerLimit() const { return -(m_o.labels.size() - 1) * m_pitch; }
    qreal velocity() const { return m_v; }
    bool dragging() const { return m_dragging; }
    bool moved() const { return m_moved; }
    bool settled() const { return m_settled; }
    bool gliding() const { return m_gliding; }
    bool stepping() const { return m_frame != 0; }

Q_SIGNALS:
    void positionChanged();
    void selectionChanged();

private:
    qreal axis(qreal x, qreal y) const;
    void setPosition(qreal p);
    void placeRows();
    void setHighlighted(int r);

    Scheduler& m_scheduler;
    Options m_o;
    QList<WheelChoice*> m_rows;
    int m_firstShown = 1; // the first choice that can be in view
    qreal m_pitch = 40;
    qreal m_cos = 1, m_sin = 0;
    Scheduler::Id m_frame = 0;
    bool m_removed = false;

    qreal m_position = 0;
    QString m_value;
    int m_highlighted = 0;
    bool m_dragging = false, m_moved = false, m_settled = false;
    qreal m_v = 0;
    std::array<qreal, 5> m_history{};
    qreal m_grab = 0;
    qreal m_startX = 0, m_startY = 0;

    bool m_gliding = false;
    qreal m_glideFrom = 0, m_glideTo = 0;
    qint64 m_glideStart = 0;
};

} // namespace vigil

#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

namespace vigil::qml {

// A PNG picture of the resources drawn as it is, at the window's pixel ratio (name@2x.png,
// name@3x.png beside name.png). Qt Quick's Image asks for every picture format Qt has before its
// first picture and loads each format's library; a still picture on the first screen needs none.
class StillPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit StillPicture(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void load();

    QUrl m_source;
    QImage m_image;
    int m_scale = 0;
};

} // namespace vigil::qml

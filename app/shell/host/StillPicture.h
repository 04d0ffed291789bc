#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace vigil::qml {

// A PNG picture of the resources at the window's pixel ratio (name@2x.png, name@3x.png beside
// name.png), its own size unless the view gives it one; `crop` fills the item keeping the
// picture's proportions, cut at the edges. It is read when it first shows, and items showing the
// same file share one decoded copy, which is also what the window draws from. Qt Quick's Image
// asks for every picture format Qt has before its first picture and loads each format's library;
// these need none.
class StillPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
public:
    explicit StillPicture(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    // The decoded picture (null until it shows, or when the file is not a PNG).
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void sourceChanged();
    void cropChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void releaseResources() override;

private:
    void load();

    QUrl m_source;
    QImage m_image;
    int m_scale = 0;
    bool m_crop = false;
    bool m_newImage = false;
};

} // namespace vigil::qml

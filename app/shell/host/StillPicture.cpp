#include "StillPicture.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace vigil::qml {

StillPicture::StillPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void StillPicture::setSource(const QUrl& source) {
    if (source == m_source) return;
    m_source = source;
    m_scale = 0;
    load();
    Q_EMIT sourceChanged();
}

void StillPicture::setCrop(bool crop) {
    if (crop == m_crop) return;
    m_crop = crop;
    update();
    Q_EMIT cropChanged();
}

void StillPicture::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged ||
        change == ItemVisibleHasChanged)
        load();
}

void StillPicture::load() {
    // Decoded when first shown: of the pictures a view holds for its states, most never are.
    if (!isVisible() && m_image.isNull()) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const int wanted = std::clamp(int(std::ceil(ratio - 0.01)), 1, 3);
    if (wanted == m_scale) return;
    m_scale = wanted;
    m_image = {};
    const QString path = m_source.scheme() == QLatin1String("qrc")
                             ? QLatin1Char(':') + m_source.path()
                             : m_source.toLocalFile();
    if (!path.isEmpty()) {
        // The picture made for the pixel ratio where there is one, else the plain one.
        int scale = wanted;
        QString file;
        for (; scale > 1; --scale) {
            file = QString(path).insert(path.lastIndexOf(QLatin1Char('.')),
                                        QStringLiteral("@%1x").arg(scale));
            if (QFile::exists(file)) break;
        }
        if (scale == 1) file = path;
        // Read as PNG by name: no other format's library is asked whether it knows the file.
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        if (reader.read(&m_image)) m_image.setDevicePixelRatio(scale);
    }
    const QSizeF size = m_image.deviceIndependentSize();
    setImplicitSize(size.width(), size.height());
    update();
}

void StillPicture::paint(QPainter* painter) {
    if (m_image.isNull() || size().isEmpty()) return;
    const QRectF target(QPointF(0, 0), size());
    QRectF source(QPointF(0, 0), m_image.size());
    if (m_crop) {
        // The middle of the picture in the item's proportions.
        const qreal scale =
            std::max(target.width() / source.width(), target.height() / source.height());
        const QSizeF shown = target.size() / scale;
        source = QRectF(
            QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2),
            shown);
    }
    painter->drawImage(target, m_image, source);
}

} // namespace vigil::qml

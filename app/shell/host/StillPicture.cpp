#include "StillPicture.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

namespace vigil::qml {

namespace {

// The decoded pictures some item shows, by file: QImage shares its pixels between copies, so an
// entry only the table still holds is one nobody shows any more, and goes at the next read.
QImage decoded(const QString& file, int scale) {
    static QHash<QString, QImage> shown;
    for (auto it = shown.begin(); it != shown.end();)
        it = it->isDetached() ? shown.erase(it) : std::next(it);
    if (auto it = shown.constFind(file); it != shown.constEnd()) return *it;
    QImage image;
    // Read as PNG by name: no other format's library is asked whether it knows the file.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    if (!reader.read(&image)) return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Set before it is shared: a change to a shared picture would copy it.
    image.setDevicePixelRatio(scale);
    shown.insert(file, image);
    return image;
}

} // namespace

StillPicture::StillPicture(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void StillPicture::setSource(const QUrl& source) {
    if (source == m_source) return;
    m_source = source;
    m_scale = 0;
    m_image = {};
    load();
    Q_EMIT sourceChanged();
}

void StillPicture::setCrop(bool crop) {
    if (crop == m_crop) return;
    m_crop = crop;
    update();
    Q_EMIT cropChanged();
}

void StillPicture::componentComplete() {
    QQuickItem::componentComplete();
    load();
}

void StillPicture::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged ||
        change == ItemVisibleHasChanged)
        load();
}

void StillPicture::load() {
    // Decoded when first shown: of the pictures a view holds for its states, most never are.
    // Until the view has set every property, whether it shows is not known yet.
    if (!isComponentComplete() || (!isVisible() && m_image.isNull())) return;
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
        m_image = decoded(file, scale);
    }
    const QSizeF size = m_image.deviceIndependentSize();
    setImplicitSize(size.width(), size.height());
    m_newImage = true;
    update();
}

void StillPicture::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) update();
}

QSGNode* StillPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    // A new picture gets a new node: a node frees the texture it owns when it goes, while
    // whether setTexture() frees the one it replaces differs between Qt's backends and versions.
    const bool drawn = !m_image.isNull() && width() > 0 && height() > 0;
    if (!drawn || m_newImage) {
        delete node;
        node = nullptr;
    }
    if (!drawn) return nullptr;
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(m_image));
        m_newImage = false;
    }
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
    node->setRect(target);
    node->setSourceRect(source);
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

void StillPicture::releaseResources() {
    // The window let its scene graph go: the next node makes its texture anew.
    m_newImage = true;
}

} // namespace vigil::qml

#include "QrDecoder.h"

#include "DeviceLibrary.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace vigil {

namespace {

// The finder itself is in the device library, loaded on the first picture.
std::optional<QString> decodeGrey(const QImage& grey) {
    QString text;
    if (!deviceLibrary::findQr(grey, &text)) return std::nullopt;
    return text;
}

// Grey levels as printed: a transparent background counts as white paper, not as black.
QImage toGrey(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

bool tooLarge(const QSize& size, int maxSide) {
    return size.width() > maxSide || size.height() > maxSide ||
           qint64(size.width()) * size.height() > QrDecoder::kMaxPixels;
}

} // namespace

std::optional<QString> QrDecoder::decode(const QImage& image) {
    if (image.isNull() || tooLarge(image.size(), kMaxSide)) return std::nullopt;
    if (std::max(image.width(), image.height()) > kQuickSide) {
        const QImage small =
            image.scaled(kQuickSide, kQuickSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (auto text = decodeGrey(toGrey(small))) return text;
    }
    return decodeGrey(toGrey(image));
}

QrDecoder::Failure QrDecoder::checkPicture(const QString& path, qint64 maxBytes, int maxSide) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return Failure::Unreadable;
    if (info.size() > maxBytes) return Failure::TooLarge;
    QImageReader reader(path);
    if (!reader.canRead()) return Failure::Unreadable;
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size, maxSide)) return Failure::TooLarge;
    return Failure::None;
}

QImage QrDecoder::readPicture(const QString& path, qint64 maxBytes, int maxSide, Failure* why) {
    auto fail = [why](Failure f) {
        if (why) *why = f;
        return QImage();
    };
    if (const Failure f = checkPicture(path, maxBytes, maxSide); f != Failure::None) return fail(f);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return fail(Failure::Unreadable);
    // Some formats only tell their size once read.
    if (tooLarge(image.size(), maxSide)) return fail(Failure::TooLarge);
    if (why) *why = Failure::None;
    return image;
}

std::optional<QString> QrDecoder::decodeFile(const QString& path, Failure* why) {
    Failure failure = Failure::None;
    const QImage image = readPicture(path, kMaxFileBytes, kMaxSide, &failure);
    if (image.isNull()) {
        if (why) *why = failure;
        return std::nullopt;
    }
    auto text = decode(image);
    if (why) *why = text ? Failure::None : Failure::NoCode;
    return text;
}

} // namespace vigil

#pragma once

// QR pictures for the scanner tests, drawn with libqrencode as a printed label would be.
#include <QImage>
#include <QPainter>
#include <qrencode.h>

namespace vigil::test {

inline QImage qrPicture(const QByteArray& text, int scale = 8, int margin = 4) {
    QRcode* code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    const int n = code->width;
    QImage image((n + 2 * margin) * scale, (n + 2 * margin) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                painter.fillRect((x + margin) * scale, (y + margin) * scale, scale, scale,
                                 Qt::black);
    painter.end();
    QRcode_free(code);
    return image;
}

} // namespace vigil::test

// The QR code finder of the device library (ZXing).
#define ZX_USE_UTF8
#include <QImage>
#include <QString>

#include <ZXing/ReadBarcode.h>

extern "C" Q_DECL_EXPORT bool vigil_findQr(const QImage* grey, QString* text) {
    // The library throws on a picture it cannot take; nothing may leave this C function.
    try {
        const ZXing::ImageView view(grey->constBits(), grey->width(), grey->height(),
                                    ZXing::ImageFormat::Lum, int(grey->bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid()) return false;
        *text = QString::fromStdString(result.text());
        return true;
    } catch (...) {
        return false;
    }
}

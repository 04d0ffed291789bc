// Draws a label at build time as the app's Text would draw it (the default font at the given pixel
// size, in the given colour, on one line), at 1x, 2x and 3x for Qt's @Nx picture lookup.
// Usage: labelpicture TEXT PIXELSIZE COLOUR OUTPUT_PREFIX (writes PREFIX.png, PREFIX@2x.png, ...)
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: labelpicture TEXT PIXELSIZE COLOUR OUTPUT_PREFIX\n", stderr);
        return 2;
    }
    const QString& text = args[1];
    QFont font;
    font.setPixelSize(args[2].toInt());
    const QColor colour(args[3]);

    // One line, as the row's Text lays it out: the fonts of every script in it set its height.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Every character must come from a real font: boxes would be worse than the font's cost.
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) {
                std::fprintf(stderr, "labelpicture: no font draws \"%s\"\n", qPrintable(text));
                return 1;
            }

    const qreal width = std::ceil(line.naturalTextWidth());
    const qreal height = std::ceil(line.height());
    for (int scale = 1; scale <= 3; ++scale) {
        QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        painter.setPen(colour);
        layout.draw(&painter, QPointF(0, 0));
        painter.end();
        const QString path =
            args[4] + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) + ".png";
        if (!image.save(path)) {
            std::fprintf(stderr, "labelpicture: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

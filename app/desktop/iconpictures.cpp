// Draws the app's icon from its SVG at build time, one PNG a size, for the desktop's icon theme
// (which wants the fixed sizes as pictures) and for the window.
// Usage: iconpictures ICON.svg OUTPUT_DIR SIZE... (writes OUTPUT_DIR/SIZE.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: iconpictures ICON.svg OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "iconpictures: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QDir().mkpath(args[2]);
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "iconpictures: not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString out = QDir(args[2]).filePath(QStringLiteral("%1.png").arg(size));
        if (!image.save(out)) {
            std::fprintf(stderr, "iconpictures: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}

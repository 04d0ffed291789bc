// Draws the app's SVG pictures at build time, at 1x, 2x and 3x for the @Nx picture lookup of the
// app's StillPicture: the app then shows PNGs, and never loads the SVG library or the picture
// format plugins that Qt's own picture loading asks first. A picture is drawn at its own size
// (the SVG's width and height) times the factor given before it (1 unless said).
// Usage: svgpictures OUTPUT_DIR [--factor F] SVG... (writes OUTPUT_DIR/NAME.png, NAME@2x.png, ...)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>

namespace {

bool draw(const QString& svgPath, double factor, const QDir& out) {
    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) {
        std::fprintf(stderr, "svgpictures: cannot read %s\n", qPrintable(svgPath));
        return false;
    }
    const QString name = QFileInfo(svgPath).completeBaseName();
    const QSizeF size = QSizeF(svg.defaultSize()) * factor;
    for (int scale = 1; scale <= 3; ++scale) {
        const QSize pixels(int(std::ceil(size.width() * scale)),
                           int(std::ceil(size.height() * scale)));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.end();
        const QString file =
            out.filePath(name + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) +
                         QStringLiteral(".png"));
        if (!image.save(file)) {
            std::fprintf(stderr, "svgpictures: cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: svgpictures OUTPUT_DIR [--factor F] SVG...\n", stderr);
        return 2;
    }
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    double factor = 1;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--factor") && i + 1 < args.size()) {
            bool ok = false;
            factor = args[++i].toDouble(&ok);
            if (!ok || factor <= 0 || factor > 4) {
                std::fprintf(stderr, "svgpictures: not a factor: %s\n", qPrintable(args[i]));
                return 2;
            }
            continue;
        }
        if (!draw(args[i], factor, out)) return 1;
    }
    return 0;
}

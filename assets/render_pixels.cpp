// Renders one of the program's own pictures, at build time, into the pixels
// the program draws, so that it needs neither Qt Svg nor an image reader
// when it starts: an SVG at its own size times SCALE (1 unless given; 2 for
// screens of twice the pixels), or a PNG as it is.
// usage: render_pixels INPUT OUTPUT [SCALE]
// The output is the width and the height (32-bit, little-endian), then the
// rows of premultiplied ARGB32 pixels in this machine's byte order, which
// is the program's: the same pixels a QPixmap holds on the raster backends.
// An OUTPUT ending in .png is a PNG file instead, for the desktop's icons.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace {

QImage render(const QString& input, double scale)
{
    if (!input.endsWith(QLatin1String(".svg")))
        return QImage(input).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSvgRenderer renderer(input);
    if (!renderer.isValid())
        return {};
    QImage picture((QSizeF(renderer.defaultSize()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter onto(&picture);
    renderer.render(&onto); // the whole picture, filling the image
    return picture;
}

bool writePixels(const QImage& picture, const QString& output)
{
    QFile out(output);
    const quint32 size[] = {qToLittleEndian(quint32(picture.width())), qToLittleEndian(quint32(picture.height()))};
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
              && out.write(reinterpret_cast<const char*>(size), sizeof size) == sizeof size;
    const qint64 rowBytes = qint64{picture.width()} * 4;
    for (int y = 0; ok && y < picture.height(); ++y)
        ok = out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes) == rowBytes;
    if (!ok || !out.flush()) {
        out.remove();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const double scale = argc == 4 ? std::strtod(argv[3], nullptr) : 1;
    if ((argc != 3 && argc != 4) || !(scale > 0)) {
        std::fprintf(stderr, "usage: render_pixels INPUT OUTPUT [SCALE]\n");
        return 2;
    }
    const QImage picture = render(QString::fromLocal8Bit(argv[1]), scale);
    if (picture.isNull()) {
        std::fprintf(stderr, "render_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool written
        = output.endsWith(QLatin1String(".png")) ? picture.save(output, "PNG") : writePixels(picture, output);
    if (!written) {
        std::fprintf(stderr, "render_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

#include "picture.h"

#include <QPainter>
#include <QResource>
#include <QtEndian>

QImage ownPicture(const QString& resource)
{
    // Width and height, then the pixels as a QPixmap holds them; see
    // render_pixels.cpp. Stored uncompressed, they are used where they lie.
    // Checked in every build: a name the program has no picture of gives no
    // bytes, and the image would be read from past their end.
    const QResource stored(resource);
    const uchar* bytes = stored.data();
    constexpr qint64 header = 8;
    if (stored.compressionAlgorithm() != QResource::NoCompression || stored.size() < header)
        qFatal("ownPicture: no uncompressed picture %s", qPrintable(resource));
    const int width = static_cast<int>(qFromLittleEndian<quint32>(bytes));
    const int height = static_cast<int>(qFromLittleEndian<quint32>(bytes + 4));
    if (stored.size() != header + qint64(width) * height * 4)
        qFatal("ownPicture: %s is no picture of %d x %d pixels", qPrintable(resource), width, height);
    return QImage(bytes + header, width, height, qsizetype{width} * 4, QImage::Format_ARGB32_Premultiplied);
}

Picture::Picture(const QString& resource, QWidget* page)
    : QWidget(page)
    , resource_(resource)
{
}

void Picture::paintEvent(QPaintEvent*)
{
    // On a screen of more pixels than the page's units, the pixels rendered
    // at twice the scale, drawn at the same size.
    const int ratio = devicePixelRatioF() > 1 ? 2 : 1;
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio) {
        drawn_ = ownPicture(ratio == 1
                                ? resource_
                                : QString(resource_).replace(QStringLiteral(".pixels"), QStringLiteral("@2x.pixels")));
        drawn_.setDevicePixelRatio(ratio);
    }
    // In bands of rows: Qt hands the blending of a larger area under an
    // uneven clip, as the texts over the picture make, to a pool of threads
    // that take longer to start than the blending takes.
    const int band = 64 * ratio;
    QPainter painter(this);
    // Between the two, as at 1.5, the pixels are scaled, and smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatioF() != ratio);
    for (int y = 0; y < drawn_.height(); y += band)
        painter.drawImage(QPointF(0, qreal(y) / ratio), drawn_, QRectF(0, y, drawn_.width(), band));
}

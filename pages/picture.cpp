#include "picture.h"

#include <QByteArray>
#include <QPainter>
#include <QResource>
#include <QtEndian>

QImage ownPicture(const QString& resource)
{
    // Width and height, then the pixels as a QPixmap holds them; see
    // render_pixels.cpp. Stored uncompressed, they are used where they lie.
    auto* data = new QByteArray(QResource(resource).uncompressedData());
    Q_ASSERT_X(data->size() >= 8, "ownPicture", qPrintable(resource));
    const auto* size = reinterpret_cast<const quint32*>(data->constData());
    const int width = static_cast<int>(qFromLittleEndian(size[0]));
    const int height = static_cast<int>(qFromLittleEndian(size[1]));
    Q_ASSERT_X(data->size() == 8 + qsizetype(width) * height * 4, "ownPicture", qPrintable(resource));
    return QImage(
        reinterpret_cast<const uchar*>(data->constData() + 8), width, height, width * 4,
        QImage::Format_ARGB32_Premultiplied, [](void* pixels) { delete static_cast<QByteArray*>(pixels); }, data);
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

#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// One of the program's own pictures, from the pixels rendered from it when
// the program was built (assets/render_pixels.cpp).
QImage ownPicture(const QString& resource);

// One of the program's own pictures, drawn unscaled at the top left. It is
// read when first painted, so that a page appears without waiting for it.
class Picture : public QWidget {
    Q_OBJECT

public:
    Picture(const QString& resource, QWidget* page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString resource_;
    QImage drawn_;
};

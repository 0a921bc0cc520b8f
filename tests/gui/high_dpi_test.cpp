// The welcome picture and the window icon are drawn from pixels rendered for
// the screen's device pixel ratio, not a picture of fewer pixels stretched:
// run at the screen's own scale and again with QT_SCALE_FACTOR=2.
#include "gui_fixture.h"

#include "picture.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <set>

namespace {

using guitest::differingPixels;

class HighDpi : public guitest::GuiTest { };

// The picture over a ground of that colour, pixel for pixel.
QImage over(QImage picture, const QColor& ground)
{
    picture.setDevicePixelRatio(1);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(ground);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}

// The pixels rendered for that ratio.
QImage rendered(const char* stem, qreal ratio)
{
    const QString suffix = ratio > 1 ? QStringLiteral("@2x") : QString();
    return ownPicture(QStringLiteral(":/assets/%1%2.pixels").arg(QLatin1String(stem), suffix));
}

TEST_F(HighDpi, TheWelcomePictureIsDrawnFromPixelsRenderedForTheScreen)
{
    navigator.start();
    QWidget* page = navigator.page(PageId::filepick);
    auto* picture = find<QWidget>(PageId::filepick, "picture");
    const qreal ratio = picture->devicePixelRatioF();
    SCOPED_TRACE(ratio);
    ASSERT_TRUE(ratio == 1 || ratio == 2);

    const QPixmap drawn = picture->grab();
    EXPECT_EQ(drawn.devicePixelRatio(), ratio);
    EXPECT_EQ(drawn.size(), QSize(400, 462) * ratio);
    const QColor ground = page->palette().color(QPalette::Window);
    EXPECT_EQ(differingPixels(over(drawn.toImage(), ground), over(rendered("welcome", ratio), ground)), 0);
}

// The chart's blocks are drawn at the screen's scale, each edge as sharp as
// at 1: every pixel of the chart one of its own colours, none a blend of two.
TEST_F(HighDpi, TheColourChartIsDrawnAtTheScreensScale)
{
    folder.write(QStringLiteral("A.AIR"), {});
    navigator.start();
    QTest::keyClick(fileList(), Qt::Key_Return);
    reach(PageId::colpar);
    auto* chart = find<QLabel>(PageId::colpar, "chart");
    const qreal ratio = chart->devicePixelRatioF();
    SCOPED_TRACE(ratio);

    const QImage drawn = chart->grab().toImage();
    EXPECT_EQ(drawn.size(), QSize(640, 50) * ratio);
    // clang-format off
    const std::set<QRgb> own = {
        qRgb(195, 195, 195), qRgb(0, 0, 0),     qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(255, 0, 0),
        qRgb(0, 170, 0),     qRgb(0, 128, 213), qRgb(255, 85, 0),    qRgb(255, 255, 0),   qRgb(85, 0, 0),
        qRgb(213, 170, 128), qRgb(170, 0, 0),   qRgb(0, 128, 0),
    };
    // clang-format on
    int blended = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!own.contains(drawn.pixel(x, y) | 0xff000000))
                ++blended;
    EXPECT_EQ(blended, 0);
}

TEST_F(HighDpi, TheWindowIconHasPixelsForTheScreen)
{
    navigator.start();
    const qreal ratio = navigator.page(PageId::filepick)->devicePixelRatioF();
    SCOPED_TRACE(ratio);
    const QIcon icon = navigator.page(PageId::filepick)->windowIcon();
    // The 16 pixel icon at twice the pixels is the 32 pixel one.
    const struct {
        int size;
        const char* stem;
    } icons[] = {{16, ratio > 1 ? "vantorel4-32" : "vantorel4-16"}, {32, "vantorel4-32"}};
    for (const auto& [size, stem] : icons) {
        SCOPED_TRACE(size);
        const QPixmap shown = icon.pixmap(QSize(size, size), ratio);
        EXPECT_EQ(shown.size(), QSize(size, size) * ratio);
        const qreal own = size == 16 && ratio > 1 ? 1 : ratio;
        EXPECT_EQ(differingPixels(over(shown.toImage(), Qt::black), over(rendered(stem, own), Qt::black)), 0);
    }
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }

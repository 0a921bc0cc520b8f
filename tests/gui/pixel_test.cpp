// Every page is drawn exactly as its reference picture, taken under the
// offscreen platform with this system's fonts (Debian's Liberation Sans):
// a change in how a page is made must not change one pixel of it. After a
// change meant to be seen, take new references with
//   QT_QPA_PLATFORM=offscreen BUILD_DIR/tests/screenshots/screenshots tests/gui/pixels
#include "gui_fixture.h"

#include "page_walk.h"

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

using guitest::differingPixels;

class Pixels : public guitest::GuiTest { };

TEST_F(Pixels, everyPageIsDrawnAsItsReference)
{
    pagewalk::writeFleet(QDir::currentPath());
    QTemporaryDir drawnFolder;
    drawnFolder.setAutoRemove(false); // kept for a look when a page differs
    std::vector<const char*> seen;
    pagewalk::walk(navigator, [&](const char* name, QWidget* page) {
        seen.push_back(name);
        const QString file = QString::fromLatin1(name) + QStringLiteral(".png");
        const QImage reference
            = QImage(QStringLiteral(VANTOREL4_PIXELS "/") + file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << name;
        const QImage drawn = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int differing = differingPixels(drawn, reference);
        if (differing != 0)
            drawn.save(drawnFolder.filePath(file));
        EXPECT_EQ(differing, 0) << name << " is drawn " << drawn.width() << " x " << drawn.height() << " against "
                                << reference.width() << " x " << reference.height() << " (-1: other sizes); see "
                                << qPrintable(drawnFolder.filePath(file));
    });
    EXPECT_EQ(seen.size(), 5u);
    if (!HasFailure())
        drawnFolder.remove();
}

} // namespace

int main(int argc, char** argv) { return guitest::runTests(argc, argv); }

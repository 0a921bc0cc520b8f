// The floor for start-up: a Qt Widgets program that shows one empty window
// of the welcome page's size and caption, and waits. Built a second time as
// labelled_window, with one line of text in the pages' font measured before
// the window is shown, as a page does that lays its texts out: what starting
// the font system costs any window with text.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    // The welcome page's client area: 9495 x 6375 twips at 15 twips a pixel.
    window.setGeometry(3, 23, 633, 425);
#ifdef WITH_LABEL
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans")});
    auto* label = new QLabel(QStringLiteral("Choose the plane to modify"), &window);
    label->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    label->setGeometry(128, 16, 473, 41);
    QFontMetrics(label->font()).horizontalAdvance(label->text());
#endif
    window.show();
    return QApplication::exec();
}

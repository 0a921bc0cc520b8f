// The floors for start-up: a Qt Widgets program that shows one empty window
// of the welcome page's size and caption, and waits. Built a second time as
// labelled_window, with one label and one button in the pages' font, placed
// and worded as the welcome page's instruction and EXIT: what drawing any
// window with text costs.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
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
    auto* label = new QLabel(QStringLiteral(" Choose the plane  to modify by Double-Clicking its file name in the    "
                                            "list below, or highlight the file name in dark blue and press Enter."),
                             &window);
    label->setWordWrap(true);
    label->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    label->setGeometry(128, 16, 473, 41);
    auto* button = new QPushButton(QStringLiteral("EXIT"), &window);
    button->setFont(QFont(QStringLiteral("MS Sans Serif"), 13, QFont::Bold));
    button->setGeometry(520, 368, 97, 33);
#endif
    window.show();
    return QApplication::exec();
}

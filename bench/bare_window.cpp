// The floor for start-up: a Qt Widgets program that shows one empty window
// of the welcome page's size and caption, and waits.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    // The welcome page's client area: 9495 x 6375 twips at 15 twips a pixel.
    window.setGeometry(3, 23, 633, 425);
    window.show();
    return QApplication::exec();
}

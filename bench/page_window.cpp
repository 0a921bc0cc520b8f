// A floor for start-up that draws what the welcome page draws: the same
// widgets in plain Qt, at the places and in the fonts the editor gives them
// here (the instruction and the list at the sizes it fits them to on this
// machine's fonts), over a picture of the same size, listing the folder's
// .AIR files in a QListWidget, as plain Qt lists names. What the editor
// takes beyond this is its own code's cost; what this takes beyond
// labelled_window is the cost of the page's content.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

QFont pageFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* window, const QString& text, const QRect& place, const QFont& font)
{
    auto* label = new QLabel(text, window);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->setFont(font);
    label->setGeometry(place);
    return label;
}

class Picture : public QWidget {
public:
    explicit Picture(QWidget* window)
        : QWidget(window)
        , image_(400, 462, QImage::Format_RGB32)
    {
        image_.fill(QColor(128, 0, 0));
        setGeometry(0, 0, 400, 462);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans")});
    QWidget window;
    window.setWindowTitle(QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    window.setGeometry(3, 23, 633, 425);
    new Picture(&window);
    label(&window,
          QStringLiteral(" Choose the plane  to modify by Double-Clicking its file name in the    list below, or "
                         "highlight the file name in dark blue and press Enter."),
          {128, 16, 473, 41}, pageFont(11.5));
    label(&window, QStringLiteral("FILES"), {504, 88, 121, 17}, pageFont(12, true));
    label(&window, QStringLiteral("Sim1=Cessna\nSim2=Lear\nSim3=Sailpln\nSim4=Sopw\nSim5=Extra\nSim6=737"),
          {392, 104, 105, 121}, pageFont(12));
    auto* list = new QListWidget(&window);
    list->setFont(pageFont(10.75));
    list->setGeometry(504, 104, 121, 184);
    list->addItems(QDir::current().entryList({QStringLiteral("*.air")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    list->setCurrentRow(0);
    auto* button = new QPushButton(QStringLiteral("EXIT"), &window);
    button->setFont(pageFont(13.5, true));
    button->setGeometry(520, 368, 97, 33);
    list->setFocus();
    window.show();
    // As the editor does for each page it shows: with no window manager, as
    // under Xvfb, this makes the window active, and the list is drawn again.
    window.activateWindow();
    return QApplication::exec();
}

#include "colpar.h"

#include "twips.h"

#include <QLabel>
#include <QPainter>

#include <iterator>
#include <utility>

namespace {

using aircraft::FieldId;

// The tables keep their hand-made layout.
// clang-format off
struct ChartColour {
    int number;
    int red, green, blue;
    const char* name; // as a screen reader names it
};

// The chart, left to right; 0 and 1 are both black and so share one block.
constexpr ChartColour chartColours[] = {
    {0, 0, 0, 0, "black"},
    {1, 0, 0, 0, "black"},
    {2, 128, 128, 128, "grey"},
    {3, 195, 195, 195, "light grey"},
    {4, 255, 255, 255, "white"},
    {5, 255, 0, 0, "red"},
    {6, 0, 170, 0, "green"},
    {7, 0, 128, 213, "blue"},
    {8, 255, 85, 0, "orange"},
    {9, 255, 255, 0, "yellow"},
    {10, 85, 0, 0, "dark brown"},
    {11, 213, 170, 128, "tan"},
    {12, 170, 0, 0, "dark red"},
    {13, 0, 128, 0, "dark green"},
};
// clang-format on

// In pixels: the picture, and the black frame around the strip of colours.
constexpr QSize chartSize{640, 50};
constexpr QColor chartGround{195, 195, 195};
constexpr QRect stripFrame{QPoint(91, 11), QPoint(528, 32)};
constexpr QRect stripInside = stripFrame.adjusted(1, 1, -1, -1);

// The columns of a colour's block, from its left to just past its right.
std::pair<int, int> blockSpan(int number)
{
    const int count = std::ssize(chartColours);
    const int width = stripInside.width();
    return {stripInside.left() + width * number / count, stripInside.left() + width * (number + 1) / count};
}

// "0 black, 1 black, 2 grey, ...": the chart's colours by their numbers.
QString chartColourNames()
{
    QStringList names;
    for (const ChartColour& c : chartColours)
        names << QStringLiteral("%1 %2").arg(c.number).arg(QLatin1StringView(c.name));
    return names.join(QStringLiteral(", "));
}

// At the ratio of pixels to the page's units: each block's edges fall on
// whole pixels at 1 and 2, not blended from the picture at 1.
QPixmap chartPicture(qreal ratio)
{
    QPixmap picture(chartSize * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(chartGround);
    QPainter painter(&picture);
    painter.fillRect(stripFrame, Qt::black);
    for (const ChartColour& c : chartColours) {
        auto [left, right] = blockSpan(c.number);
        painter.fillRect(left, stripInside.top(), right - left, stripInside.height(), QColor(c.red, c.green, c.blue));
    }
    return picture;
}

// The chart, drawn at the screen's scale: its picture is made again when it
// is painted at another ratio, on another screen, than it was made for.
class ColourChart : public QLabel {
    Q_OBJECT

public:
    ColourChart(QWidget* page, const ControlRow& row)
        : QLabel(page)
    {
        setTextFormat(Qt::PlainText);
        setObjectName(QString::fromLatin1(row.name));
        setGeometry(twipsRect(row.left, row.top, row.width, row.height));
        setPixmap(chartPicture(devicePixelRatioF()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (pixmap().devicePixelRatio() != devicePixelRatioF())
            setPixmap(chartPicture(devicePixelRatioF()));
        QLabel::paintEvent(event);
    }
};

// The chart's numbers, each centred under its colour's block whatever the
// font's widths; the label's text is still the whole line, for screen readers.
class ChartNumbers : public QLabel {
    Q_OBJECT

public:
    ChartNumbers(QWidget* page, const ControlRow& row)
        : QLabel(QString::fromUtf8(row.text), page)
    {
        setTextFormat(Qt::PlainText);
        setObjectName(QString::fromLatin1(row.name));
        setGeometry(twipsRect(row.left, row.top, row.width, row.height));
        setFont(pageFont(row.font));
        setAccessibleName(text());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const ChartColour& c : chartColours) {
            // The chart lies at the page's top left, so its x is the page's.
            auto [left, right] = blockSpan(c.number);
            QRect under(left - x(), 0, right - left, height());
            painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, QString::number(c.number));
        }
    }
};

// clang-format off
// Each slot's caption is its field's (the field table's).
struct Slot {
    const char* captionControl;
    const char* entry;
    const char* display;
    const char* done;
    FieldId field;
};

// Slot k (0 for A) stands at y = 1080 + 480 k.
constexpr Slot colourSlots[] = {
    {"Label2", "Text1", "Label3", "Command2", FieldId::colourSlotA},
    {"Label4", "Text2", "Label13", "Command3", FieldId::colourSlotB},
    {"Label5", "Text3", "Label14", "Command4", FieldId::colourSlotC},
    {"Label6", "Text4", "Label15", "Command5", FieldId::colourSlotD},
    {"Label7", "Text5", "Label16", "Command6", FieldId::colourSlotE},
    {"Label8", "Text6", "Label17", "Command7", FieldId::colourSlotF},
    {"Label9", "Text7", "Label18", "Command8", FieldId::colourSlotG},
    {"Label10", "Text8", "Label19", "Command9", FieldId::colourSlotH},
    {"Label11", "Text9", "Label20", "Command10", FieldId::colourSlotI},
    {"Label12", "Text10", "Label21", "Command11", FieldId::colourSlotJ},
    {"Label27", "Text11", "Label28", "Command12", FieldId::colourSlotK},
};

constexpr int firstSlotTop = 1080, slotPitch = 480;
constexpr Font plain = {9.75, false};
// clang-format on

RowDescription slotRow(const Slot& s, int k)
{
    const int top = firstSlotTop + slotPitch * k;
    return {
        s.field,
        ControlRow{s.captionControl, Kind::label, 480, top, 735, 255, aircraft::fieldLayout(s.field).caption, plain},
        ControlRow{s.entry, Kind::entry, 1320, top, 615, 360, "", plain},
        {s.display, Kind::label, 2040, top, 375, 375, "", plain, Look::red},
        {{{s.done, Kind::button, 2520, top, 735, 375, "DONE", plain}}},
    };
}

// clang-format off
constexpr ControlRow chart = {"chart", Kind::label, 0, 0, chartSize.width() * twipsPerPixel,
                               chartSize.height() * twipsPerPixel};

constexpr ControlRow numbers = {
    "Label1", Kind::label, 1320, 600, 6615, 255,
    "   0   1    2     3    4     5    6    7     8    9   10   11  12  13", {12, true}};

// The legends: black on light cyan, each part on a line of its own.
constexpr ControlRow legend(const char* name, int left, int top, int height, const char* text)
{
    return {name, Kind::label, left, top, 1815, height, text, plain, Look::lightCyan, true};
}

constexpr ControlRow legends[] = {
    legend("Label22", 4080, 1080, 975, "CESSNA:           A=Top Fus        B=Wing, struts             C=Tail,Prop,Bot Fus"),
    legend("Label23", 4080, 2280, 1455, "LEARJET:                    A=Fus,Verstab         B=Wing,Hors,Engmt C=Nose Cone          D=Side Stripe          E=Tank Fins  "),
    legend("Label24", 4080, 3960, 735, "SAILPLANE:                A=Wng,Tail,TopFus B=Canopy,BotFus"),
    legend("Label25", 4080, 4920, 975, "SOPWITH:                   A=Fus,Wing,Tail     B=Cowl Top              C=Cowl Bot"),
    legend("Label26", 6120, 1080, 1935, "EXTRA:                      A=Fus                         B=Cowl                       C=Wing,Contrl Surfs  D=Horstab                E=Wheel Pants        G=Prop                       K=Canopy "),
    legend("Label29", 6120, 3480, 2415, "737:                              A=Fus                         B=Wing, HorizStabil  C=Nose                      E=Fins                         F=Gear Struts           G=Wheels                 H=Gear Doors           I=Engines                   J=Exhausts"),
};

constexpr NavigationButton navigationButtons[] = {
    {{"Command13", Kind::button, 8280, 5040, 975, 375, "Return", {9.75, true}}, Trigger::returnButton},
    {{"Command1", Kind::button, 8280, 5760, 975, 495, "EXIT", {13.5, true}}, Trigger::exitButton},
};
// clang-format on

} // namespace

std::vector<RowDescription> ColPar::rows()
{
    std::vector<RowDescription> out;
    out.reserve(std::size(colourSlots));
    for (int k = 0; k < std::ssize(colourSlots); ++k)
        out.push_back(slotRow(colourSlots[k], k));
    return out;
}

ColPar::ColPar(const PageLinks& links)
    : EditPage(twipsRect(45, 345, 9495, 6375),
               QStringLiteral("   Enter a new color then click the nearest DONE button  (current colors in RED)"))
{
    // The chart first, so that it lies under everything else.
    auto* chartLabel = new ColourChart(this, chart);
    chartLabel->setAccessibleName(QStringLiteral("Colour chart"));
    chartLabel->setAccessibleDescription(chartColourNames());
    new ChartNumbers(this, numbers);
    createControls(this, legends);
    prepare(links, {aircraft::Landmark::colourBase}, rows(), navigationButtons);
}

#include "colpar.moc"

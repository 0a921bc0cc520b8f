#include "fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QWidget>

void registerFontSubstitutes()
{
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

QFont pageFont(Font font)
{
    // Naming the family is most of making a font: it is named once. (The
    // copy is set apart by its size before any text is measured with it.)
    static const QFont family(QStringLiteral("MS Sans Serif"));
    QFont f = family;
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    return f;
}

namespace {

// Our fonts run wider than the ones the layouts were drawn for: a text that
// would not fit its box is set a little smaller rather than cut off.

// The point size at which the text fits the room, or the font's own.
double fittedPoints(const QFont& font, const QString& text, QSize room)
{
    // Most texts fit on one line: one measure, and no wrapping to work out.
    const QFontMetrics wantedMetrics(font);
    const double wanted = font.pointSizeF();
    if (!text.contains(QLatin1Char('\n')) && wantedMetrics.horizontalAdvance(text) <= room.width()
        && wantedMetrics.height() <= room.height())
        return wanted;
    QFont f = font;
    double points = wanted;
    for (; points - 0.25 >= wanted * 0.6; points -= 0.25) {
        f.setPointSizeF(points);
        QRect needed = QFontMetrics(f).boundingRect(QRect(QPoint(), room), Qt::TextWordWrap, text);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
    }
    return points;
}

// What a fit depends on: the font's face and size, the room and the text.
// (QFont::key() would do, but builds a long string at every call.)
struct FitKey {
    QString family;
    double points;
    int weight;
    bool italic;
    QSize room;
    QString text;
    bool operator==(const FitKey&) const = default;
};

size_t qHash(const FitKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.points, k.weight, k.italic, k.room.width(), k.room.height(), k.text);
}

} // namespace

void fitFont(QWidget* w, const QString& text, QSize room)
{
    if (text.isEmpty())
        return;
    // Pages are prepared afresh for every file with the same texts: measure
    // each text once.
    static QHash<FitKey, double> fitted;
    QFont f = w->font();
    const FitKey key{f.family(), f.pointSizeF(), f.weight(), f.italic(), room, text};
    if (fitted.size() > 4096) // texts typed into the displays pass by too
        fitted.clear();
    auto found = fitted.constFind(key);
    const double points = found != fitted.constEnd() ? *found : *fitted.insert(key, fittedPoints(f, text, room));
    if (points != f.pointSizeF()) {
        f.setPointSizeF(points);
        w->setFont(f);
    }
}

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class TfrxComponent;

// What an object's attributes say about its look, read once so that painting does not
// parse attribute text.
namespace render {

struct FrameStyle {
    bool left = false, right = false, top = false, bottom = false;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool doubleLine = false;
    bool shadow = false;
    double shadowWidth = 4;
    QColor shadowColor = Qt::black;
    bool any() const { return left || right || top || bottom; }
};

struct ObjectStyle {
    QFont font;
    QColor fontColor = Qt::black;
    QColor fill; // invalid: transparent
    FrameStyle frame;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool justify = false;
    bool wordWrap = true;
    double gapX = 2, gapY = 1;
    int rotation = 0;
};

// True for files of the edition whose colours are ARGB.
bool reportUsesArgb(const TfrxComponent* object);

// The object's font: its own Font.* attributes, or its parent's where it has none and does
// not refuse the parent font; the default font otherwise.
QFont fontOf(const TfrxComponent* object);
// The font family the template names for the object (its own or its parent's); empty when
// none is named.
QString namedFontFamily(const TfrxComponent* object);
// Fonts are drawn at most this many pixels high.
inline constexpr double kMaxFontPixels = 5000;
// Why the stored font size cannot be drawn as it is, if it cannot.
std::optional<QString> fontSizeProblem(const TfrxComponent* object);
QColor fontColorOf(const TfrxComponent* object);
QColor fillOf(const TfrxComponent* object);
FrameStyle frameOf(const TfrxComponent* object);
ObjectStyle styleOf(const TfrxComponent* object);

struct GradientStyle {
    QColor begin = Qt::white, end = Qt::black;
    int style = 0; // horizontal, vertical, elliptic, rectangle, vertical centre, horizontal centre
};
GradientStyle gradientOf(const TfrxComponent* object);

// An enumeration value by identifier ("haCenter") or ordinal ("2"): its ordinal, or fallback.
int enumOrdinal(const QString& value, std::initializer_list<const char*> identifiers, int fallback = 0);

// The text an object shows: memo lines, a control's caption, a bar code's text.
QString displayTextOf(const TfrxComponent* object);

} // namespace render

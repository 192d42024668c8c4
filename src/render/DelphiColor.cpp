#include "DelphiColor.h"

namespace render {

namespace {

// The system colours a report designer's files refer to, as a light desktop theme shows them.
QColor systemColor(int index) {
    switch (index) {
    case 0:
        return QColor(200, 200, 200); // scroll bar
    case 1:
        return QColor(0, 0, 0); // background
    case 2:
        return QColor(153, 180, 209); // active caption
    case 3:
        return QColor(191, 205, 219); // inactive caption
    case 4:
        return QColor(240, 240, 240); // menu
    case 5:
        return QColor(255, 255, 255); // window
    case 6:
        return QColor(100, 100, 100); // window frame
    case 7:
        return QColor(0, 0, 0); // menu text
    case 8:
        return QColor(0, 0, 0); // window text
    case 9:
        return QColor(0, 0, 0); // caption text
    case 10:
        return QColor(180, 180, 180); // active border
    case 11:
        return QColor(244, 247, 252); // inactive border
    case 12:
        return QColor(171, 171, 171); // application workspace
    case 13:
        return QColor(0, 120, 215); // highlight
    case 14:
        return QColor(255, 255, 255); // highlight text
    case 15:
        return QColor(240, 240, 240); // button face
    case 16:
        return QColor(160, 160, 160); // button shadow
    case 17:
        return QColor(109, 109, 109); // grey text
    case 18:
        return QColor(0, 0, 0); // button text
    case 19:
        return QColor(0, 0, 0); // inactive caption text
    case 20:
        return QColor(255, 255, 255); // button highlight
    case 21:
        return QColor(105, 105, 105); // 3D dark shadow
    case 22:
        return QColor(227, 227, 227); // 3D light
    case 23:
        return QColor(0, 0, 0); // info text
    case 24:
        return QColor(255, 255, 225); // info background
    default:
        return QColor(240, 240, 240);
    }
}

} // namespace

QColor colorFromDelphi(qint64 value, bool argb) {
    const auto v = static_cast<quint32>(value & 0xFFFFFFFF);
    if (argb) return QColor::fromRgba(v);
    if (v == kClNone || v == kClDefault) return {};
    if ((v & 0xFF000000) == 0xFF000000) return systemColor(static_cast<int>(v & 0xFF));
    if ((v & 0xFF000000) != 0) return {};
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

QColor colorFromDelphi(const QString& text, bool argb, QColor fallback) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // A few files name the colour instead.
        const QString t = text.trimmed();
        if (t.compare(u"clNone", Qt::CaseInsensitive) == 0) return {};
        if (t.compare(u"clWhite", Qt::CaseInsensitive) == 0) return Qt::white;
        if (t.compare(u"clBlack", Qt::CaseInsensitive) == 0) return Qt::black;
        return fallback;
    }
    return colorFromDelphi(v, argb);
}

qint64 delphiFromColor(const QColor& color) {
    if (!color.isValid()) return kClNone;
    return static_cast<qint64>(color.red()) | (static_cast<qint64>(color.green()) << 8) |
           (static_cast<qint64>(color.blue()) << 16);
}

} // namespace render

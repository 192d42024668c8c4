/*
 * Maps template bar code types to libzint symbologies, makes sample data for codes whose real data
 * is not known, and draws encoded symbols with QPainter. encode is the shared step:
 * canEncodeBarcode calls it only to test the data. paintBarcode encodes again, asks libzint for
 * vector output and scales its rectangles, hexagons and circles into the target rect, optionally
 * rotated, with a line of text below linear codes. Each zint_symbol is owned by a unique_ptr that
 * frees it with ZBarcode_Delete on every return path.
 */
#include "Barcode.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <memory>
#include <zint.h>

namespace render {

namespace {

// Lets Symbol free a zint_symbol with ZBarcode_Delete when it goes out of scope, so the early
// returns in encode and paintBarcode leave nothing allocated.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Two-dimensional symbols get square, centred modules and no text line in paintBarcode.
bool isTwoDimensional(int symbology) {
    switch (symbology) {
    case BARCODE_QRCODE:
    case BARCODE_DATAMATRIX:
    case BARCODE_PDF417:
    case BARCODE_AZTEC:
    case BARCODE_MAXICODE:
        return true;
    default:
        return false;
    }
}

// Encodes data; null with *error set when it cannot be.
Symbol encode(int symbology, const QString& data, QString* error) {
    Symbol s(ZBarcode_Create());
    if (!s) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }
    s->symbology = symbology;
    // UNICODE_MODE has libzint read the input as UTF-8, which matches the toUtf8 conversion below.
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0; // the text is drawn by us, below the bars
    QByteArray bytes = data.toUtf8();
    if (symbology == BARCODE_CODABAR && !bytes.isEmpty()) {
        // Codabar needs start and stop characters; add them when the data has none.
        const char first = static_cast<char>(std::toupper(bytes.front()));
        if (first < 'A' || first > 'D') bytes = "A" + bytes + "A";
    }
    // Checked after the Codabar step, so empty data is refused here and never handed to libzint.
    if (bytes.isEmpty()) {
        if (error) *error = QStringLiteral("no data");
        return nullptr;
    }
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   static_cast<int>(bytes.size()));
    // Return codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR) {
        if (error) *error = QString::fromLatin1(s->errtxt);
        return nullptr;
    }
    return s;
}

} // namespace

// Keys are lower case and the lookup trims and lowers its input, so "bcCode128" and " BCCODE128 "
// both match. Several types share one symbology, such as all the Code 128 variants and EAN-8 with
// EAN-13.
std::optional<int> symbologyForBarType(const QString& barType) {
    static const QHash<QString, int> types = {
        {QStringLiteral("bccode_2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bccode_2_5_industrial"), BARCODE_C25IND},
        {QStringLiteral("bccode_2_5_matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("bccode39"), BARCODE_CODE39},
        {QStringLiteral("bccode39extended"), BARCODE_EXCODE39},
        {QStringLiteral("bccode128"), BARCODE_CODE128},
        {QStringLiteral("bccode128a"), BARCODE_CODE128},
        {QStringLiteral("bccode128b"), BARCODE_CODE128},
        {QStringLiteral("bccode128c"), BARCODE_CODE128},
        {QStringLiteral("bccode93"), BARCODE_CODE93},
        {QStringLiteral("bccode93extended"), BARCODE_CODE93},
        {QStringLiteral("bccodemsi"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("bccodepostnet"), BARCODE_POSTNET},
        {QStringLiteral("bccodecodabar"), BARCODE_CODABAR},
        {QStringLiteral("bccodeean8"), BARCODE_EANX},
        {QStringLiteral("bccodeean13"), BARCODE_EANX},
        {QStringLiteral("bccodeupc_a"), BARCODE_UPCA},
        {QStringLiteral("bccodeupc_e0"), BARCODE_UPCE},
        {QStringLiteral("bccodeupc_e1"), BARCODE_UPCE},
        {QStringLiteral("bccodeean128"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128a"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128b"), BARCODE_CODE128},
        {QStringLiteral("bccodeean128c"), BARCODE_CODE128},
        {QStringLiteral("bccodeitf14"), BARCODE_ITF14},
        {QStringLiteral("bccodeqr"), BARCODE_QRCODE},
        {QStringLiteral("bccodedatamatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("bccodepdf417"), BARCODE_PDF417},
        {QStringLiteral("bccodeaztec"), BARCODE_AZTEC},
        {QStringLiteral("bccodemaxicode"), BARCODE_MAXICODE},
    };
    const auto it = types.constFind(barType.trimmed().toLower());
    if (it == types.cend()) return std::nullopt;
    return *it;
}

std::optional<int> symbologyForObject(const QByteArray& elementClass, const QString& barType) {
    // Class names are compared exactly; a QR class gives QR whatever its BarType says.
    if (elementClass == "TfrxQRcode" || elementClass == "TfrxQRCodeView") return BARCODE_QRCODE;
    if (barType.trimmed().isEmpty())
        return elementClass == "TfrxBarcode2DView" ? BARCODE_QRCODE : BARCODE_CODE39;
    return symbologyForBarType(barType);
}

QString barcodeSampleData(int symbology, const QString& preferred) {
    // Candidates are tried in order and the first that libzint encodes is returned; when none
    // encodes, the result is an empty string.
    for (const QString& candidate :
         {preferred, QStringLiteral("123456789012"), QStringLiteral("1234567"), QStringLiteral("ORLINDE")})
        if (canEncodeBarcode(symbology, candidate, nullptr)) return candidate;
    return {};
}

namespace {

// The GS1 check digit: weights 3 and 1 from the rightmost digit leftwards.
QChar gs1CheckDigit(const QString& digits) {
    int sum = 0;
    // weight starts at 3, and 4 - weight swaps it between 3 and 1. For "12": 2*3 + 1*1 = 7, so the
    // digit is (10 - 7) % 10 = 3. The last % 10 turns a sum that is a multiple of 10 into 0 rather
    // than 10.
    for (qsizetype i = digits.size() - 1, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += digits.at(i).digitValue() * static_cast<int>(weight);
    return QChar(u'0' + static_cast<char16_t>((10 - sum % 10) % 10));
}

// Each step takes the seed's last decimal digit and then mixes the seed, so the digits vary. The
// same seed always gives the same digits.
QString sampleDigits(quint64 seed, int count) {
    QString out;
    for (int i = 0; i < count; ++i) {
        out += QChar(u'0' + static_cast<char16_t>(seed % 10));
        seed = seed / 10 + (seed % 7) * 1000003ULL;
    }
    // A leading zero would make some codes read as shorter ones.
    if (!out.isEmpty() && out.at(0) == u'0') out[0] = u'4';
    return out;
}

} // namespace

// Builds a value of the length and alphabet each symbology takes. If libzint still rejects it,
// barcodeSampleData is used instead, with this value tried first.
QString barcodeSampleValue(int symbology, quint64 seed) {
    QString value;
    switch (symbology) {
    case BARCODE_EANX:
        value = sampleDigits(seed, 12);
        value += gs1CheckDigit(value);
        break;
    case BARCODE_UPCA:
        value = sampleDigits(seed, 11);
        value += gs1CheckDigit(value);
        break;
    case BARCODE_UPCE:
        value = QStringLiteral("0") + sampleDigits(seed, 6);
        break;
    case BARCODE_ITF14:
        value = sampleDigits(seed, 13); // the code adds its check digit
        break;
    case BARCODE_C25INTER:
    case BARCODE_C25IND:
    case BARCODE_C25STANDARD:
    case BARCODE_MSI_PLESSEY:
        value = sampleDigits(seed, 10);
        break;
    case BARCODE_POSTNET:
        value = sampleDigits(seed, 11);
        break;
    case BARCODE_CODABAR:
        value = QStringLiteral("A") + sampleDigits(seed, 8) + u'B';
        break;
    case BARCODE_CODE39:
    case BARCODE_EXCODE39:
        // Two letters taken from different bytes of seed, a dash, and five digits from its higher
        // bits. Seed 0 gives "AA-" followed by "40000": the digits are all zero, and the first is
        // replaced by '4'.
        value = QStringLiteral("%1%2-%3")
                    .arg(QChar(u'A' + static_cast<char16_t>(seed % 26)))
                    .arg(QChar(u'A' + static_cast<char16_t>((seed >> 8) % 26)))
                    .arg(sampleDigits(seed >> 16, 5));
        break;
    default:
        value = QStringLiteral("ORL-%1").arg(sampleDigits(seed, 8));
        break;
    }
    return canEncodeBarcode(symbology, value, nullptr) ? value : barcodeSampleData(symbology, value);
}

// A full encode whose symbol is thrown away, so it costs as much as drawing without the painting.
bool canEncodeBarcode(int symbology, const QString& data, QString* error) {
    return encode(symbology, data, error) != nullptr;
}

bool paintBarcode(QPainter& p, const QRectF& rect, int symbology, const QString& data,
                  const BarcodeLook& look, QString* error) {
    Symbol s = encode(symbology, data, error);
    if (!s) return false;
    // A symbol whose vector output has no width or height counts as a failure, since the scale
    // factors below divide by both.
    if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector || s->vector->width <= 0 ||
        s->vector->height <= 0) {
        if (error) *error = QString::fromLatin1(s->errtxt);
        return false;
    }
    const zint_vector& v = *s->vector;
    // Saves the painter state so that restore undoes the rotation, pen, brush and font set below
    // before returning.
    p.save();
    QRectF r = rect;
    // Brings any rotation, negative ones included, into 0 to 359; -90 becomes 270.
    const int rot = ((look.rotation % 360) + 360) % 360;
    if (rot != 0) {
        p.translate(r.center());
        // Turns about the rect's centre. For a quarter turn the drawing box swaps width and
        // height, so the rotated code still fills rect.
        p.rotate(-rot);
        r = (rot == 90 || rot == 270) ? QRectF(-r.height() / 2, -r.width() / 2, r.height(), r.width())
                                      : QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    }
    const bool twoD = isTwoDimensional(symbology);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    QRectF bars = r;
    QRectF textBox;
    if (!twoD && look.showText && !text.isEmpty()) {
        // The text strip is 22% of the height, kept between 6 and 16. A rect 50 high gives 11,
        // which leaves 39 for the bars.
        const double th = std::clamp(r.height() * 0.22, 6.0, 16.0);
        textBox = QRectF(r.left(), r.bottom() - th, r.width(), th);
        bars.setBottom(textBox.top());
    }
    // Scales libzint's vector units to the box. For linear codes the two axes scale separately, so
    // the bars stretch to fill it.
    double sx = bars.width() / v.width, sy = bars.height() / v.height;
    QPointF origin = bars.topLeft();
    if (twoD) {
        // Square modules, centred.
        sx = sy = std::min(sx, sy);
        // With square modules the smaller scale wins, and the symbol is centred in the space left
        // over.
        origin = bars.center() - QPointF(v.width * sx / 2, v.height * sy / 2);
    }
    p.setPen(Qt::NoPen);
    // Every shape below is filled with look.color, and white modules are skipped, so the
    // background stays unpainted there.
    p.setBrush(look.color);
    for (const zint_vector_rect* rc = v.rectangles; rc; rc = rc->next) {
        if (rc->colour == 8) continue; // white: the background shows through
        p.drawRect(QRectF(origin.x() + rc->x * sx, origin.y() + rc->y * sy, rc->width * sx, rc->height * sy));
    }
    for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next) {
        QPolygonF hex;
        const double radius = h->diameter / 2;
        for (int k = 0; k < 6; ++k) {
            // Vertices at 30 degrees plus multiples of 60, turned by the hexagon's own rotation,
            // in radians for cos and sin.
            const double a = (60.0 * k + 30.0 + h->rotation) * M_PI / 180.0;
            hex << QPointF(origin.x() + (h->x + radius * std::cos(a)) * sx,
                           origin.y() + (h->y + radius * std::sin(a)) * sy);
        }
        p.drawPolygon(hex);
    }
    for (const zint_vector_circle* c = v.circles; c; c = c->next) {
        const QPointF centre(origin.x() + c->x * sx, origin.y() + c->y * sy);
        const double rx = c->diameter / 2 * sx, ry = c->diameter / 2 * sy;
        // A circle with a line width is drawn as a ring, outline only, with its pen width scaled
        // horizontally. Pen and brush are restored afterwards so later shapes fill as before.
        if (c->width > 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c->colour ? QColor(Qt::white) : look.color, c->width * sx));
            p.drawEllipse(centre, rx, ry);
            p.setPen(Qt::NoPen);
            p.setBrush(look.color);
        } else {
            // A non-zero colour paints white, zero paints look.color; the brush goes back to
            // look.color afterwards.
            p.setBrush(c->colour ? QColor(Qt::white) : look.color);
            p.drawEllipse(centre, rx, ry);
            p.setBrush(look.color);
        }
    }
    if (!textBox.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // The pixel size is the strip height less 2, at least 4; an 11-high strip gives 9.
        f.setPixelSize(std::max(4, static_cast<int>(textBox.height() - 2)));
        // Without hinting, glyphs are not snapped to the pixel grid, so the text keeps its shape
        // at every scale.
        f.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(f);
        p.setPen(look.color);
        p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
    return true;
}

} // namespace render

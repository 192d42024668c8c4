#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace render {

// Bar codes and two-dimensional codes, encoded by libzint and drawn from its vector output,
// so that they stay sharp at any zoom and in PDF.

// The libzint symbology for a template's BarType ("bcCode128", "bcCodeEAN13", "bcCodeQR", ...);
// nothing for a type we do not know.
std::optional<int> symbologyForBarType(const QString& barType);
// The symbology of a bar code object by its class and BarType: QR for the QR code classes,
// QR for a 2D object without a type, Code 39 for a bar code without one.
std::optional<int> symbologyForObject(const QByteArray& elementClass, const QString& barType);

// Data that the symbology can encode: preferred when it can, else a stand-in of digits or
// letters. For drawing a code while designing, when its data comes from an expression.
QString barcodeSampleData(int symbology, const QString& preferred);

// A value of the kind the symbology takes, varied by seed: digits with their check digit for
// EAN and UPC, thirteen digits for ITF-14 (which adds its own), digits for the two-of-five codes, upper case
// for Code 39, start and stop letters for Codabar. For sample rows.
QString barcodeSampleValue(int symbology, quint64 seed);

struct BarcodeLook {
    bool showText = true;
    int rotation = 0; // degrees: 0, 90, 180, 270
    QColor color = Qt::black;
};

// Encodes data and draws it into rect (page pixels). Returns false, with *error set and
// nothing drawn, when the data cannot be encoded in that symbology.
bool paintBarcode(QPainter& painter, const QRectF& rect, int symbology, const QString& data,
                  const BarcodeLook& look, QString* error = nullptr);

// Whether data can be encoded, and why not.
bool canEncodeBarcode(int symbology, const QString& data, QString* error);

} // namespace render

/*
 * Puts an image file into picture objects as hex text made by the render encoder, and describes in
 * words what such an object holds. chooseAndLoad asks for a file and hands it to load. load opens
 * the file, checks its size, encodes it and writes the same value into each given object. describe
 * decodes the stored data with the canvas picture decoder and names the picture's class.
 */
#include "PictureLoader.h"

#include "PictureDecoder.h"
#include "render/PictureEncoder.h"
#include "report/AttributeNames.h"
#include "report/ReportComponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Larger files are refused before they are read: the report holds them as hex text.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

} // namespace

// An empty list returns false before any dialog is shown.
bool PictureLoader::chooseAndLoad(QWidget* parent, const QList<TfrxComponent*>& pictures) {
    if (pictures.isEmpty()) return false;
    const QString fileName = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("PictureLoader", "Load Picture"), QString(),
        QCoreApplication::translate("PictureLoader", "Images (*.png *.jpg *.jpeg *.bmp *.emf *.wmf)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling the dialog gives an empty name, which returns false without a message.
    if (fileName.isEmpty()) return false;
    QString error;
    if (load(pictures, fileName, &error)) return true;
    // The same picture loaded again changes nothing and is no error.
    if (!error.isEmpty()) QMessageBox::warning(parent, QCoreApplication::applicationName(), error);
    return false;
}

// Each failure path writes *error, so callers must pass a non-null pointer. A successful open
// comes before the size check, so a missing file reports the open error.
bool PictureLoader::load(const QList<TfrxComponent*>& pictures, const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("PictureLoader", "Cannot open %1: %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    if (file.size() > kMaxFileSize) {
        *error = QCoreApplication::translate("PictureLoader", "%1 is too large for a picture.")
                     .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // On failure the encoder fills *error itself. The file name is then put in front of that text
    // on its own line.
    const std::optional<QByteArray> hex = render::encodePicturePropData(file.readAll(), error);
    if (!hex) {
        *error = QDir::toNativeSeparators(fileName) + u'\n' + *error;
        return false;
    }
    const QString value = QString::fromLatin1(*hex);
    bool changed = false;
    // Every object is visited even after one has changed, so all of them end up with the same
    // value. changed is true when at least one object differed.
    for (TfrxComponent* o : pictures) {
        // The file's own spelling of the attribute is kept.
        QString name = o->AttributeName(report::attr::PicturePropData);
        if (name.isEmpty()) name = report::attr::PicturePropData.toString();
        // An object that already holds identical text is skipped. This is how loading the same
        // file again returns false with an empty error.
        if (o->HasProp(name) && o->Prop(name) == value) continue;
        o->SetProp(name, value);
        changed = true;
    }
    return changed;
}

QString PictureLoader::describe(const TfrxComponent* picture) {
    auto tr = [](const char* text) { return QCoreApplication::translate("PictureLoader", text); };
    // Without the attribute the result is "(none)" and nothing is decoded.
    if (!picture->HasProp(report::attr::PicturePropData)) return tr("(none)");
    const render::DecodedPicture p = canvas::pictureOf(picture);
    const QString cls = p.className;
    QString kind = cls;
    // Several class names map to the PNG wording. An unrecognised class keeps its raw name as the
    // kind.
    if (cls == u"PNG" || cls == u"TPngImage" || cls == u"TPNGObject" || cls == u"TdxPNGImage")
        kind = tr("PNG image");
    else if (cls == u"TJPEGImage")
        kind = tr("JPEG image");
    else if (cls == u"TBitmap")
        kind = tr("Bitmap");
    else if (cls == u"TMetafile")
        kind = tr("Metafile");
    // When no image could be decoded, a known or raw kind reads as "kind (not shown)". Only an
    // empty class name gives "(unreadable)".
    if (p.image.isNull()) return kind.isEmpty() ? tr("(unreadable)") : tr("%1 (not shown)").arg(kind);
    return kind;
}

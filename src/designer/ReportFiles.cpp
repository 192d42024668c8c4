#include "designer/ReportFiles.h"

#include "report/Exception.h"
#include "report/ReportHooks.h"

#include <QFileDialog>
#include <QSaveFile>

QFileDialog* CreateReportFileDialog(QWidget* Parent, bool Save, const QString& TemplatesExt) {
    auto* dialog = new QFileDialog(Parent, Save ? QObject::tr("Save Report As") : QObject::tr("Open Report"));
    dialog->setObjectName(QStringLiteral("ReportFileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Shows the entry as "Report (*.fr3, )" while matching *.fr3.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(ReportOpenFilter(TemplatesExt));
    dialog->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (Save) dialog->setDefaultSuffix(TemplatesExt);
    return dialog;
}

QString ReportOpenFilterLabel(const QString& TemplatesExt) {
    return QStringLiteral("Report (*.%1, %2)").arg(TemplatesExt, frxFR2Events().Filter);
}

QString ReportOpenFilter(const QString& TemplatesExt) {
    // The label is followed by the real pattern list; with the name filter details hidden
    // the dialog shows only the label.
    return QStringLiteral("%1 (*.%2)").arg(ReportOpenFilterLabel(TemplatesExt), TemplatesExt);
}

void WriteReportFile(const QString& FileName, const QByteArray& Bytes) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QObject::tr("Cannot create file %1: %2").arg(FileName, file.errorString()));
    // A failed last flush (disk full) would otherwise go unnoticed by commit() and replace
    // the old file with a cut-off one.
    if (file.write(Bytes) != Bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Exception(QObject::tr("Cannot save file %1: %2").arg(FileName, reason));
    }
    if (!file.commit())
        throw Exception(QObject::tr("Cannot save file %1: %2").arg(FileName, file.errorString()));
}

#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class TfrxReport;
class TfrxPage;
class TPreviewPageView;

// The print preview: the report's printable pages as they print with no data rows, drawn
// by the same code as the designer's canvas, with page navigation, zoom, print and export
// to PDF.
class TPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewWindow(TfrxReport* Report, QWidget* Parent = nullptr);

    int PageCount() const { return static_cast<int>(FPages.size()); }
    int CurrentPage() const { return FCurrent; }
    void SetCurrentPage(int Index);
    double Zoom() const;
    void SetZoom(double Zoom);
    void FitWidth();
    void FitPage();

    // Writes every printable page to a PDF file, one PDF page each, at the page's paper
    // size. Throws Exception when the file cannot be written.
    static void ExportPdf(const QList<const TfrxPage*>& Pages, const QString& FileName);
    void ExportPdf(const QString& FileName) const { ExportPdf(FPages, FileName); }
    // The printable pages of a report, in order.
    static QList<const TfrxPage*> PrintablePages(const TfrxReport* Report);

private:
    void ExportWithDialog();
    void PrintWithDialog();
    void UpdateControls();

    QList<const TfrxPage*> FPages;
    int FCurrent = 0;
    QScrollArea* FScroll;
    TPreviewPageView* FView;
    QSpinBox* FPageBox;
    QLabel* FPageCountLabel;
    QComboBox* FZoomBox;
};

/*
 * The preview dialog holds the report's printable pages in FPages and shows one of them through
 * TPreviewPageView. All navigation goes through SetCurrentPage, which clamps the index and
 * refreshes the page box and label. Zoom changes go through SetZoom, which keeps the combo text
 * matched to the view's clamped zoom. Printing and PDF export both call PaintPages, which scales
 * the 96-per-inch page drawing to the resolution of the device.
 */
#include "designer/PreviewWindow.h"

#include "designer/PreviewPageView.h"
#include "designer/canvas/PageRenderer.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Converts page pixels at 96 per inch to millimetres; 794 px becomes 794 × 25.4 / 96 ≈ 210.1 mm.
// ExactMatch keeps this size instead of snapping to a nearby standard size.
QPageSize PaperPageSize(const TfrxPage* Page) {
    const QSizeF px = PageRenderer::pageSize(Page);
    return QPageSize(QSizeF(px.width() * 25.4 / 96.0, px.height() * 25.4 / 96.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

// Each page's paper size is set before that page is started. For the first page this happens
// before begin, and for later pages before newPage, so pages of mixed sizes come out right.
void PaintPages(QPagedPaintDevice& Device, const QList<const TfrxPage*>& Pages, double DotsPerInch) {
    QPainter painter;
    for (int i = 0; i < Pages.size(); ++i) {
        if (i == 0) {
            Device.setPageSize(PaperPageSize(Pages[i]));
            if (!painter.begin(&Device)) throw Exception(QObject::tr("Cannot write the document"));
        } else {
            Device.setPageSize(PaperPageSize(Pages[i]));
            Device.newPage();
        }
        painter.save();
        // Maps 96-per-inch page units to device dots; at 600 dpi the factor is 6.25. The save and
        // restore pair keeps the scale from building up across pages.
        painter.scale(DotsPerInch / 96.0, DotsPerInch / 96.0);
        PageRenderer::paintPage(painter, Pages[i], RenderOptions{false, true});
        painter.restore();
    }
    // With an empty page list the painter never began, so nothing is ended and nothing is thrown.
    if (painter.isActive() && !painter.end()) throw Exception(QObject::tr("Cannot write the document"));
}
} // namespace

// Keeps only the pages that are TfrxReportPage, in report order.
QList<const TfrxPage*> TPreviewWindow::PrintablePages(const TfrxReport* Report) {
    QList<const TfrxPage*> pages;
    for (int i = 0; i < Report->PagesCount(); ++i)
        if (auto* page = dynamic_cast<const TfrxReportPage*>(Report->Pages(i))) pages.append(page);
    return pages;
}

TPreviewWindow::TPreviewWindow(TfrxReport* Report, QWidget* Parent)
    : QDialog(Parent), FPages(PrintablePages(Report)), FScroll(new QScrollArea(this)),
      FView(new TPreviewPageView(FScroll)), FPageBox(new QSpinBox(this)), FPageCountLabel(new QLabel(this)),
      FZoomBox(new QComboBox(this)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(tr("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* print = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Print..."), this,
                                    [this] { RunGuarded(this, [this] { PrintWithDialog(); }); });
    print->setObjectName(QStringLiteral("actPrint"));
    print->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    QAction* pdf = bar->addAction(style()->standardIcon(QStyle::SP_DriveFDIcon), tr("Export to &PDF..."),
                                  this, [this] { RunGuarded(this, [this] { ExportWithDialog(); }); });
    pdf->setObjectName(QStringLiteral("actExportPdf"));
    bar->addSeparator();
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* first = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), tr("First page"),
                                    this, [this] { SetCurrentPage(0); });
    QAction* prev = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekBackward), tr("Previous page"),
                                   this, [this] { SetCurrentPage(FCurrent - 1); });
    first->setShortcut(Qt::Key_Home);
    prev->setShortcut(Qt::Key_PageUp);
    FPageBox->setMinimum(1);
    // The maximum is at least 1, so a report with no pages still gives the spin box a valid range.
    FPageBox->setMaximum(std::max<qsizetype>(1, FPages.size()));
    bar->addWidget(FPageBox);
    bar->addWidget(FPageCountLabel);
    QAction* next = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekForward), tr("Next page"), this,
                                   [this] { SetCurrentPage(FCurrent + 1); });
    QAction* last = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Last page"), this,
                                   [this] { SetCurrentPage(PageCount() - 1); });
    next->setShortcut(Qt::Key_PageDown);
    last->setShortcut(Qt::Key_End);
    bar->addSeparator();
    for (const char* step : {"50%", "75%", "100%", "125%", "150%", "200%"})
        FZoomBox->addItem(QString::fromLatin1(step));
    FZoomBox->addItem(tr("Page width"));
    FZoomBox->addItem(tr("Whole page"));
    FZoomBox->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(FZoomBox);
    bar->addSeparator();
    QAction* closeAction = bar->addAction(tr("&Close"), this, &QDialog::accept);
    closeAction->setShortcut(Qt::Key_Escape);
    layout->addWidget(bar);

    FScroll->setWidget(FView);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FScroll->setWidgetResizable(false);
    layout->addWidget(FScroll, 1);

    // The spin box counts from 1 and page indices count from 0.
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int Value) { SetCurrentPage(Value - 1); });
    connect(FZoomBox, &QComboBox::textActivated, this, [this](const QString& Text) {
        if (Text == tr("Page width")) {
            FitWidth();
        } else if (Text == tr("Whole page")) {
            FitPage();
        } else {
            QString digits = Text;
            digits.remove(u'%');
            // Strips the percent sign and divides by 100; "150%" gives zoom 1.5.
            SetZoom(digits.toDouble() / 100.0);
        }
    });

    resize(1000, 800);
    SetCurrentPage(0);
}

void TPreviewWindow::SetCurrentPage(int Index) {
    // Without pages the view is cleared and FCurrent keeps its value.
    if (FPages.isEmpty()) {
        FView->SetPage(nullptr);
        UpdateControls();
        return;
    }
    // Out-of-range requests stop at the ends. "Previous" on page 0 asks for -1 and stays at 0.
    FCurrent = std::clamp(Index, 0, PageCount() - 1);
    FView->SetPage(FPages.at(FCurrent));
    // Each page change scrolls back to the top of the new page.
    FScroll->verticalScrollBar()->setValue(0);
    UpdateControls();
}

double TPreviewWindow::Zoom() const {
    return FView->Zoom();
}

void TPreviewWindow::SetZoom(double Zoom) {
    FView->SetZoom(Zoom);
    // Shows the zoom the view actually kept, after clamping and rounding; 0.333 shows as "33%".
    FZoomBox->setCurrentText(QStringLiteral("%1%").arg(qRound(FView->Zoom() * 100)));
}

void TPreviewWindow::FitWidth() {
    const QSizeF paper = FView->PaperSize();
    if (paper.isEmpty()) return;
    // Uses the viewport width minus the desk on both sides. Example: a 1000-wide viewport with
    // paper 794 wide gives (1000 - 48) / 794 ≈ 1.2.
    const double room = FScroll->viewport()->width() - 2 * TPreviewPageView::Desk;
    SetZoom(room / paper.width());
}

void TPreviewWindow::FitPage() {
    const QSizeF paper = FView->PaperSize();
    if (paper.isEmpty()) return;
    const QSize room = FScroll->viewport()->size() - QSize(2, 2) * TPreviewPageView::Desk;
    // Takes the smaller of the width and height ratios so the whole sheet fits in both directions.
    SetZoom(std::min(room.width() / paper.width(), room.height() / paper.height()));
}

void TPreviewWindow::UpdateControls() {
    // Blocks the box's signals so that setting its value does not call SetCurrentPage again.
    const QSignalBlocker block(FPageBox);
    FPageBox->setValue(FCurrent + 1);
    FPageBox->setEnabled(PageCount() > 1);
    FPageCountLabel->setText(tr(" of %1 ").arg(PageCount()));
}

void TPreviewWindow::ExportPdf(const QList<const TfrxPage*>& Pages, const QString& FileName) {
    // An empty page list is refused here, before any file is created.
    if (Pages.isEmpty()) throw Exception(tr("The report has no pages to export"));
    QPdfWriter writer(FileName);
    writer.setCreator(QStringLiteral("Orlinde"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Sets 600 dpi, and PaintPages scales by the writer's resolution.
    writer.setResolution(600);
    PaintPages(writer, Pages, writer.resolution());
}

void TPreviewWindow::ExportWithDialog() {
    const QString name =
        QFileDialog::getSaveFileName(this, tr("Export to PDF"), QString(), tr("PDF document (*.pdf)"),
                                     nullptr, QFileDialog::DontUseNativeDialog);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) return;
    ExportPdf(name);
}

void TPreviewWindow::PrintWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode lets the drawing start at the paper's corner, with no printer margins.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PaintPages(printer, FPages, printer.resolution());
}

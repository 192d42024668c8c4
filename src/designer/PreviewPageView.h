#pragma once

#include <QWidget>

class TfrxPage;

// One page of the preview, drawn at a zoom on a grey desk with a drop shadow.
class TPreviewPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPageView(QWidget* Parent = nullptr);

    void SetPage(const TfrxPage* Page);
    const TfrxPage* Page() const { return FPage; }
    void SetZoom(double Zoom);
    double Zoom() const { return FZoom; }
    // The paper size in page pixels (96 per inch); empty without a page.
    QSizeF PaperSize() const;
    static constexpr int Desk = 24; // grey border around the sheet, in widget pixels

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    const TfrxPage* FPage = nullptr;
    double FZoom = 1.0;
};

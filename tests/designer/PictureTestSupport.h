#pragma once

#include "canvas/CanvasTestSupport.h"
#include "designer/canvas/PageCanvas.h"

#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace picturetest {

// A small image with a different colour in each quarter, so that a turned or shifted
// picture does not compare equal.
inline QImage Quarters() {
    QImage image(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           x < 8 ? (y < 6 ? qRgb(200, 30, 30) : qRgb(30, 160, 40))
                                 : (y < 6 ? qRgb(20, 60, 210) : qRgb(240, 200, 20)));
    return image;
}

// Answers the file dialog with Path.
inline std::function<void(QWidget*)> ChooseFile(const QString& Path) {
    return [Path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        dialog->selectFile(Path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, which checks the name
    };
}

inline void DoubleClick(PageCanvas& Canvas, const QPointF& At) {
    canvastest::click(Canvas, At);
    canvastest::mouse(Canvas, QEvent::MouseButtonDblClick, At, Qt::LeftButton);
    canvastest::mouse(Canvas, QEvent::MouseButtonRelease, At, Qt::NoButton);
}

} // namespace picturetest

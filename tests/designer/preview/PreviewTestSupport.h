/*
 * Helpers that open the designer's preview as a user would and read back what it rendered.
 * RunPreview triggers the preview action while a ModalWatcher waits for the PreviewDialog, resizes
 * it and calls WaitAndRead to capture the finished render into a Shown. It then passes both to the
 * body, which must close the dialog so the modal call returns.
 */
#pragma once

#include "../DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/preview/PreparedPageView.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/preview/PreviewInfoBar.h"
#include "designer/preview/PreviewRenderJob.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// The preview as a user opens it from the designer window, for window tests and screenshots.
namespace previewtest {

// What a preview shows once its render has finished.
struct Shown {
    int pages = 0;
    std::vector<render::PreparedPage> all;
    QString dataSource;
    QStringList warnings;
    QString status;

    // An empty object name collects the text items of every object; otherwise only items whose
    // objectName matches, in page order and then item order.
    QStringList texts(const QString& object = {}) const {
        QStringList out;
        for (const auto& p : all)
            for (const auto& item : p.items)
                if (const auto* t = std::get_if<render::TextItem>(&item.content);
                    t && (object.isEmpty() || item.objectName == object))
                    out << t->text;
        return out;
    }
    // Counts every band with this name across all pages, so a band printed twice on each of three
    // pages gives 6.
    int bands(const QString& name) const {
        int n = 0;
        for (const auto& p : all)
            for (const auto& b : p.bands)
                n += b.bandName == name;
        return n;
    }
};

inline Shown WaitAndRead(PreviewDialog* preview) {
    Shown s;
    // Waits up to two minutes; processEvents lets the info bar update before its labels and
    // warning list are read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 120000));
    QCoreApplication::processEvents();
    s.pages = preview->pageCount();
    s.all = preview->job()->pages();
    s.dataSource = preview->infoBar()->dataLabel()->text();
    for (int i = 0; i < preview->infoBar()->warningList()->count(); ++i)
        s.warnings << preview->infoBar()->warningList()->item(i)->text();
    s.status = preview->statusText();
    return s;
}

inline void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

// Opens Report > Preview; Body sees the preview (its render finished) and may close it.
inline void RunPreview(TfrxDesignerForm& form,
                       const std::function<void(PreviewDialog*, const Shown&)>& body) {
    bool seen = false;
    ModalWatcher watcher([&](QWidget* w) {
        auto* preview = qobject_cast<PreviewDialog*>(w);
        // Any other modal window is ignored here.
        if (!preview) return;
        seen = true;
        preview->resize(1100, 900);
        const Shown shown = WaitAndRead(preview);
        body(preview, shown);
    });
    form.FindAction("actPreview")->trigger();
    // Fails the test if no preview window ever appeared.
    EXPECT_TRUE(seen);
}

} // namespace previewtest

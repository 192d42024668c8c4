#pragma once

#include "app/DesignerDM.h"
#include "app/HeadlessDesignerPlatform.h"
#include "report/Exception.h"
#include "ui/DataEditorUnit.h"
#include "ui/DefaultErrorDisplay.h"
#include "ui/ErrorDisplay.h"
#include "ui/GridDataController.h"
#include "ui/GridHeaderView.h"
#include "ui/GridTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace dataeditor_test {

// Headless, but a test can see the data module ask for the table editor.
struct NullPlatform : app::HeadlessDesignerPlatform {
    void showTablesEditor(TDesignerTables* Tables, TComponent* Owner) override {
        if (onShowTablesEditor) onShowTablesEditor(Tables, Owner);
    }
    std::function<void(TDesignerTables*, TComponent*)> onShowTablesEditor;
};

// The table editor on a data module's registry, driven by key presses and clicks; the test is
// the editor's error display, so what it would show is collected instead of a modal box.
class DataEditorFormTest : public ::testing::Test, public ui::ErrorDisplay {
protected:
    NullPlatform platform;
    TDesignerDM dm{&platform, {}};
    std::unique_ptr<TDataEditorForm> form;
    QStringList errors;

    void showError(QWidget*, const QString& message) override { errors << message; }

    void SetUp() override { dm.DataModuleCreate(); }
    void TearDown() override { form.reset(); }

    TfrxUserDataSet* addTable(const QString& name, const QStringList& fields = {}) {
        TfrxUserDataSet* t = dm.tables->GetfrxUserDataSetByName(name, &dm);
        for (const QString& f : fields)
            TDesignerTables::AddField(t, dm.tables->Item(t), f);
        return t;
    }
    QStringList registryFields(const QString& table) const {
        return dm.tables->Item(dm.tables->frxUserDataSetByName(table))->Fields().keys();
    }

    void open() {
        form = std::make_unique<TDataEditorForm>(&dm, *this);
        form->SetTables(dm.tables);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->grTables->setFocus(Qt::TabFocusReason);
    }

    // What the grids show, row by row in view order.
    static QStringList column(const ui::GridDataController* grid, int item) {
        QStringList texts;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            texts << grid->data(grid->index(r, item)).toString();
        return texts;
    }
    QStringList tableRows() const { return column(form->tvTables, 0); }
    QStringList fieldRows() const { return column(form->tvFields, 0); }
    QStringList typeRows() const { return column(form->tvFields, 1); }

    // The focus widget; after a modal box the dialog gets its focus back on activation.
    static QWidget* focus() {
        if (!QApplication::focusWidget())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TDataEditorForm*>(w) && w->isVisible()) {
                    QApplication::setActiveWindow(w);
                    QApplication::processEvents();
                }
        return QApplication::focusWidget();
    }
    // Events are let through after every key and click, as between a user's keystrokes.
    static void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focus(), static_cast<Qt::Key>(key), mods);
        QApplication::processEvents();
    }
    // Each character goes to whatever has the focus by then: the first one opens an editor.
    static void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClicks(focus(), QString(c));
    }
    static void click(ui::GridTableView* grid, int row, int column = 0) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    static bool inside(QWidget* w, QWidget* container) {
        return w && (w == container || container->isAncestorOf(w));
    }
    int rowOf(const ui::GridDataController* grid, const QString& text) const {
        return static_cast<int>(column(grid, 0).indexOf(text));
    }

    // Inserts a table row in the table list and types a name into it.
    void typeNewTable(const QString& name) {
        form->grTables->setFocus();
        key(Qt::Key_Insert);
        type(name);
    }
    // Tab from the table list to the field list: the pending table row is posted.
    void tabToFields() { key(Qt::Key_Tab); }
};

// Chooses an item of the next popup menu that comes up.
inline void ChooseFromPopup(QObject* owner, const QString& text) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll->stop();
        poll->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no " << text.toStdString();
        menu->close();
    });
    poll->start(5);
}

} // namespace dataeditor_test

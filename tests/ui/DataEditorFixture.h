#pragma once

#include "app/DesignerDM.h"
#include "app/HeadlessDesignerPlatform.h"
#include "report/Exception.h"
#include "ui/DataEditorUnit.h"
#include "ui/DefaultErrorDisplay.h"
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
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override {
        if (OnShowTablesEditor) OnShowTablesEditor(Tables, Owner);
    }
    std::function<void(TDesignerTables*, TComponent*)> OnShowTablesEditor;
};

// The table editor on a data module's registry, driven by key presses and clicks; what the default
// error display would show is collected instead of a modal box.
class DataEditorFormTest : public ::testing::Test {
protected:
    NullPlatform platform;
    TDesignerDM dm{&platform, {}};
    std::unique_ptr<TDataEditorForm> form;
    QStringList errors;
    DefaultErrorHandler previousHandler;

    void SetUp() override {
        dm.DataModuleCreate();
        previousHandler = setDefaultErrorHandler([this](QWidget*, const QString& m) { errors << m; });
    }
    void TearDown() override {
        form.reset();
        setDefaultErrorHandler(std::move(previousHandler));
    }

    TfrxUserDataSet* AddTable(const QString& name, const QStringList& fields = {}) {
        TfrxUserDataSet* t = dm.tables->GetfrxUserDataSetByName(name, &dm);
        for (const QString& f : fields)
            TDesignerTables::AddField(t, dm.tables->Item(t), f);
        return t;
    }
    QStringList RegistryFields(const QString& table) const {
        return dm.tables->Item(dm.tables->frxUserDataSetByName(table))->Fields().Keys();
    }

    void Open() {
        form = std::make_unique<TDataEditorForm>(&dm);
        form->SetTables(dm.tables);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->grTables->setFocus(Qt::TabFocusReason);
    }

    // What the grids show, row by row in view order.
    static QStringList Column(const ui::GridDataController* grid, int item) {
        QStringList texts;
        for (int r = 0; r < grid->VisibleRowCount(); ++r)
            texts << grid->data(grid->index(r, item)).toString();
        return texts;
    }
    QStringList TableRows() const { return Column(form->tvTables, 0); }
    QStringList FieldRows() const { return Column(form->tvFields, 0); }
    QStringList TypeRows() const { return Column(form->tvFields, 1); }

    // The focus widget; after a modal box the dialog gets its focus back on activation.
    static QWidget* Focus() {
        if (!QApplication::focusWidget())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TDataEditorForm*>(w) && w->isVisible()) {
                    QApplication::setActiveWindow(w);
                    QApplication::processEvents();
                }
        return QApplication::focusWidget();
    }
    // Events are let through after every key and click, as between a user's keystrokes.
    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Focus(), static_cast<Qt::Key>(key), mods);
        QApplication::processEvents();
    }
    // Each character goes to whatever has the focus by then: the first one opens an editor.
    static void Type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClicks(Focus(), QString(c));
    }
    static void Click(ui::GridTableView* grid, int row, int column = 0) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    static bool Inside(QWidget* w, QWidget* container) {
        return w && (w == container || container->isAncestorOf(w));
    }
    int RowOf(const ui::GridDataController* grid, const QString& text) const {
        return static_cast<int>(Column(grid, 0).indexOf(text));
    }

    // Inserts a table row in the table list and types a name into it.
    void TypeNewTable(const QString& name) {
        form->grTables->setFocus();
        Key(Qt::Key_Insert);
        Type(name);
    }
    // Tab from the table list to the field list: the pending table row is posted.
    void TabToFields() { Key(Qt::Key_Tab); }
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

/*
 * Edits the data configuration kept beside a saved report: a list of connections and a list of
 * designer tables, each with a form for the selected entry. The forms are not bound live.
 * storeConnection and storeTable copy a form into m_config, and loadConnection and loadTable fill
 * a form from it; config() stores both and adds the options below them. Test and "Add to designer
 * tables" probe the data through ConnectionProbe. OK checks the result, writes the file and stores
 * the per-user trust choices in the user's settings. m_connIndex and m_tableIndex name the entry a
 * form shows, or -1.
 */
#include "DataConnectionDialog.h"

#include "ConnectionProbe.h"
#include "RegistryImport.h"
#include "ReportParametersEditor.h"
#include "data/DesignerTables.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The most rows a test shows. It also decides between the "All n rows" and "The first n rows"
// texts.
constexpr int kTestRows = 20;

struct Driver {
    const char* id;
    const char* caption;
};
// The order matters: a driver's position here is both its index in m_driver and the index of its
// page in m_driverRows, which adds the SQLite, CSV and PostgreSQL pages in this order.
constexpr Driver kDrivers[] = {
    {"sqlite", "SQLite database"}, {"csv", "CSV folder"}, {"postgresql", "PostgreSQL server"}};

// An unknown or empty id falls back to 0, so a blank or unrecognised connection shows the SQLite
// page.
int driverIndex(const QString& id) {
    for (int i = 0; i < int(std::size(kDrivers)); ++i)
        if (id.compare(QLatin1String(kDrivers[i].id), Qt::CaseInsensitive) == 0) return i;
    return 0;
}

// The reverse of parseRelation: {field ORDER_ID, masterField ID} becomes "ORDER_ID = ID", and
// several pairs are joined with ", ".
QString relationText(const QList<render::DataRelation>& relation) {
    QStringList parts;
    for (const render::DataRelation& r : relation)
        parts << r.field + QStringLiteral(" = ") + r.masterField;
    return parts.join(QStringLiteral(", "));
}

// A part without exactly one "=", or with an empty side, is dropped silently. For example, "A = B,
// C, D=E=F, G = H" keeps only A=B and G=H.
QList<render::DataRelation> parseRelation(const QString& text) {
    QList<render::DataRelation> out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList sides = part.split(u'=');
        if (sides.size() == 2 && !sides[0].trimmed().isEmpty() && !sides[1].trimmed().isEmpty())
            out.append({sides[0].trimmed(), sides[1].trimmed()});
    }
    return out;
}

// Invalid and null values show as "(null)", so they can be told apart from empty strings. Dates
// use ISO form whatever the locale.
QString cellText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("(null)");
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

} // namespace

DataConnectionDialog::DataConnectionDialog(TfrxReport* report, TDesignerTables* registry, TComponent* owner,
                                           render::DatabasePrompts* prompts, QWidget* parent)
    : QDialog(parent), m_report(report), m_registry(registry), m_prompts(prompts), m_owner(owner) {
    setObjectName(QStringLiteral("DataConnectionDialog"));
    setWindowTitle(tr("Data Connection"));

    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel(this);
    where->setObjectName(QStringLiteral("ConfigPath"));
    where->setWordWrap(true);
    layout->addWidget(where);

    // Connections: the list, and the selected one's settings.
    auto* connBox = new QGroupBox(tr("Connections"), this);
    auto* connRow = new QHBoxLayout(connBox);
    auto* connLeft = new QVBoxLayout;
    m_connections = new QListWidget(connBox);
    m_connections->setObjectName(QStringLiteral("ConnectionList"));
    m_connections->setMaximumWidth(150);
    connLeft->addWidget(m_connections);
    auto* connButtons = new QHBoxLayout;
    auto* addConn = new QToolButton(connBox);
    addConn->setText(tr("&Add"));
    addConn->setPopupMode(QToolButton::InstantPopup);
    auto* addMenu = new QMenu(addConn);
    for (const Driver& d : kDrivers)
        addMenu->addAction(tr(d.caption), this, [this, d] { addConnection(QLatin1String(d.id)); });
    addConn->setMenu(addMenu);
    auto* removeConn = new QPushButton(tr("Remove"), connBox);
    connButtons->addWidget(addConn);
    connButtons->addWidget(removeConn);
    connButtons->addStretch(1);
    connLeft->addLayout(connButtons);
    connRow->addLayout(connLeft);
    connRow->addWidget(buildConnectionForm(), 1);
    // Connections and tables side by side: the dialog must fit a 1366 x 768 screen.
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(connBox, 1);
    layout->addLayout(boxes);

    // Tables: each designer table with its source.
    m_tableBox = new QGroupBox(tr("Designer tables and where their rows come from"), this);
    auto* tableRow = new QHBoxLayout(m_tableBox);
    auto* tableLeft = new QVBoxLayout;
    m_tables = new QListWidget(m_tableBox);
    m_tables->setObjectName(QStringLiteral("TableList"));
    m_tables->setMaximumWidth(150);
    tableLeft->addWidget(m_tables);
    auto* tableButtons = new QHBoxLayout;
    auto* addTableButton = m_addTableButton = new QToolButton(m_tableBox);
    addTableButton->setObjectName(QStringLiteral("AddTableButton"));
    addTableButton->setText(tr("Add"));
    addTableButton->setPopupMode(QToolButton::InstantPopup);
    auto* tableMenu = new QMenu(addTableButton);
    // The menu is rebuilt each time it opens, so it lists the registry's tables as they are then,
    // including any just imported. A name can be added more than once; duplicates are not checked.
    connect(tableMenu, &QMenu::aboutToShow, this, [this, tableMenu] {
        tableMenu->clear();
        QStringList names;
        for (const auto& e : m_registry ? m_registry->Entries() : std::vector<TDesignerTables::TEntry>{})
            names << e.Key->UserName();
        for (const QString& name : names)
            tableMenu->addAction(name, this, [this, name] { addTable(name); });
        if (!names.isEmpty()) tableMenu->addSeparator();
        // This entry gets a placeholder name, which the user changes in the editable name combo.
        tableMenu->addAction(tr("Another table..."), this, [this] { addTable(tr("NewTable")); });
    });
    addTableButton->setMenu(tableMenu);
    auto* removeTable = new QPushButton(tr("Remove"), m_tableBox);
    tableButtons->addWidget(addTableButton);
    tableButtons->addWidget(removeTable);
    tableButtons->addStretch(1);
    tableLeft->addLayout(tableButtons);
    tableRow->addLayout(tableLeft);
    m_tableForm = buildTableForm();
    tableRow->addWidget(m_tableForm, 1);
    boxes->addWidget(m_tableBox, 1);

    // The test's result.
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("TestResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("TestRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_grid->setMinimumHeight(80);
    // Beside the test's rows: the values of the report's parameters.
    auto* middle = new QHBoxLayout;
    auto* testColumn = new QVBoxLayout;
    testColumn->addWidget(m_result);
    testColumn->addWidget(m_grid, 1);
    middle->addLayout(testColumn, 3);
    auto* parameterBox = new QGroupBox(tr("Report parameters"), this);
    auto* parameterRows = new QVBoxLayout(parameterBox);
    m_parameters = new connection::ReportParametersEditor(parameterBox);
    parameterRows->addWidget(m_parameters);
    middle->addWidget(parameterBox, 2);
    layout->addLayout(middle, 1);

    // What this computer's user lets the configuration do: never stored in the configuration,
    // which travels with the report.
    auto* trustBox = new QGroupBox(tr("On this computer"), this);
    // One line, so that the test's rows and the parameters keep the height.
    auto* trustRows = new QHBoxLayout(trustBox);
    m_readAnywhere = new QCheckBox(
        tr("Let this report's data configuration read files outside the report's folder"), this);
    m_readAnywhere->setObjectName(QStringLiteral("ReadAnywhere"));
    m_readAnywhere->setToolTip(
        tr("A configuration that came with a report reads only files in the report's folder. Tick this "
           "for a report you trust; the choice is kept in your settings, not in the report."));
    trustRows->addWidget(m_readAnywhere);
    trustRows->addSpacing(24);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(new QLabel(tr("Time limit of one database query:"), this));
    m_statementTimeout = new QSpinBox(this);
    m_statementTimeout->setObjectName(QStringLiteral("StatementTimeout"));
    // 0 is shown as "none" through the special value text; the upper limit is one day in seconds.
    m_statementTimeout->setRange(0, 24 * 3600);
    m_statementTimeout->setSuffix(tr(" s"));
    m_statementTimeout->setSpecialValueText(tr("none"));
    // The value starts from the user's stored timeout, not from the configuration, and save writes
    // it back to the user's settings.
    m_statementTimeout->setValue(render::DataTrust::userStatementTimeout());
    timeoutRow->addWidget(m_statementTimeout);
    timeoutRow->addStretch(1);
    trustRows->addLayout(timeoutRow);
    layout->addWidget(trustBox);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Sample rows for tables with no source:"), this));
    m_sampleRows = new QSpinBox(this);
    m_sampleRows->setRange(0, 1000000);
    bottom->addWidget(m_sampleRows);
    m_sortByGroups = new QCheckBox(tr("Sort rows by the report's groups"), this);
    m_sortByGroups->setObjectName(QStringLiteral("SortByGroups"));
    m_sortByGroups->setToolTip(
        tr("Each data band's rows are sorted by the fields its group headers name, so that "
           "every value makes one group even when the data comes unsorted."));
    bottom->addWidget(m_sortByGroups);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &DataConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The configuration beside the report; a new one sorts by the groups.
    m_config.sortByGroups = true;
    // With no file name there is no path to write. OK stays disabled and m_config keeps its
    // defaults, apart from sortByGroups.
    if (!m_report->FileName().isEmpty()) {
        m_path = render::DataConfig::pathForReport(m_report->FileName());
        // baseDir is the configuration file's folder, which relativePath and the Browse dialogs
        // start from. A file that reads successfully replaces it with its own baseDir.
        m_config.baseDir = QFileInfo(m_path).absolutePath();
        if (QFileInfo::exists(m_path)) {
            QString error;
            // The form starts from defaults when the file cannot be read; m_result says why, and
            // saving overwrites the file.
            if (std::optional<render::DataConfig> c = render::DataConfig::readFile(m_path, &error))
                m_config = *c;
            else
                m_result->setText(
                    tr("The existing configuration cannot be read and will be replaced: %1").arg(error));
        }
        where->setText(
            tr("The data is configured in %1, beside the report; orlinde-render reads the same file.")
                .arg(QDir::toNativeSeparators(m_path)));
    } else {
        where->setText(tr("Save the report first: its data configuration is kept beside it."));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    }
    m_sampleRows->setValue(m_config.sampleRows);
    m_parameters->setValues(m_config.variables);
    m_sortByGroups->setChecked(m_config.sortByGroups);
    // Trust is kept in the user's settings under the report's file name. With no file name there
    // is nothing to store it under, so the box is cleared and disabled.
    m_readAnywhere->setChecked(!m_report->FileName().isEmpty() &&
                               render::DataTrust::reportMayReadAnywhere(m_report->FileName()));
    m_readAnywhere->setEnabled(!m_report->FileName().isEmpty());
    for (const render::DataConnectionConfig& c : m_config.connections)
        m_connections->addItem(c.name);
    for (const render::DataTableConfig& t : m_config.tables)
        m_tables->addItem(t.name);

    // m_connIndex still names the entry being left when storeConnection runs, so the form's edits
    // go to that entry before the new row loads.
    connect(m_connections, &QListWidget::currentRowChanged, this, [this](int row) {
        storeConnection();
        loadConnection(row);
    });
    connect(m_tables, &QListWidget::currentRowChanged, this, [this](int row) {
        storeTable();
        loadTable(row);
    });
    // The index is cleared first and the list's signal is blocked, so nothing stores the form into
    // the removed index or into the entry that moves up into it. loadConnection is then called by
    // hand for the new current row.
    connect(removeConn, &QPushButton::clicked, this, [this] {
        if (m_connIndex < 0) return;
        const int index = m_connIndex;
        m_connIndex = -1;
        m_config.connections.removeAt(index);
        const QSignalBlocker block(m_connections);
        delete m_connections->takeItem(index);
        loadConnection(m_connections->currentRow());
        // The connection combo stops offering the removed name; tables that named it keep the
        // name.
        refreshCombos();
    });
    connect(removeTable, &QPushButton::clicked, this, [this] {
        if (m_tableIndex < 0) return;
        const int index = m_tableIndex;
        m_tableIndex = -1;
        m_config.tables.removeAt(index);
        const QSignalBlocker block(m_tables);
        delete m_tables->takeItem(index);
        loadTable(m_tables->currentRow());
    });
    // The explicit load calls that follow fill both forms even when the current row does not
    // change, as with an empty list.
    m_connections->setCurrentRow(m_config.connections.isEmpty() ? -1 : 0);
    m_tables->setCurrentRow(m_config.tables.isEmpty() ? -1 : 0);
    loadConnection(m_connections->currentRow());
    loadTable(m_tables->currentRow());
    // As tall as a 1366 x 768 screen allows with its frame: the test's rows and the report's
    // parameters take what room there is.
    resize(1200, std::max(minimumSizeHint().height(), 680));
}

// The stacked pages must be added in kDrivers order, because updateDriverRows shows the page at
// the combo's index.
QWidget* DataConnectionDialog::buildConnectionForm() {
    auto* form = new QWidget(this);
    auto* rows = new QFormLayout(form);
    m_connName = new QLineEdit(form);
    m_connName->setObjectName(QStringLiteral("ConnectionName"));
    m_driver = new QComboBox(form);
    for (const Driver& d : kDrivers)
        m_driver->addItem(tr(d.caption), QLatin1String(d.id));
    rows->addRow(tr("&Name:"), m_connName);
    rows->addRow(tr("&Kind:"), m_driver);

    m_driverRows = new QStackedWidget(form);
    // Each call creates an edit with a Browse button and stores the edit into the member passed by
    // reference, so m_file and m_folder exist before loadConnection first runs.
    auto browseRow = [this](QLineEdit*& edit, const QString& objectName, bool folder) {
        auto* row = new QWidget(m_driverRows);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(row);
        edit->setObjectName(objectName);
        auto* browse = new QPushButton(tr("Browse..."), row);
        h->addWidget(edit, 1);
        h->addWidget(browse);
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target, folder] {
            const QString start = m_config.baseDir;
            const QString chosen = folder
                                       ? QFileDialog::getExistingDirectory(this, tr("CSV folder"), start,
                                                                           QFileDialog::DontUseNativeDialog)
                                       : QFileDialog::getOpenFileName(
                                             this, tr("SQLite database"), start,
                                             tr("SQLite databases (*.sqlite *.sqlite3 *.db);;All files (*)"),
                                             nullptr, QFileDialog::DontUseNativeDialog);
            if (chosen.isEmpty()) return;
            // A choice inside baseDir is shown relative to it; one outside stays absolute, and
            // that is what ticks the trust box.
            target->setText(relativePath(chosen));
            // The user picked it here: a file outside the folder is the user's own choice.
            if (QDir::isAbsolutePath(target->text())) m_readAnywhere->setChecked(true);
        });
        return row;
    };
    auto* sqlitePage = new QWidget(m_driverRows);
    auto* sqliteRows = new QFormLayout(sqlitePage);
    sqliteRows->setContentsMargins(0, 0, 0, 0);
    sqliteRows->addRow(tr("Database &file:"), browseRow(m_file, QStringLiteral("DatabaseFile"), false));
    auto* csvPage = new QWidget(m_driverRows);
    auto* csvRows = new QFormLayout(csvPage);
    csvRows->setContentsMargins(0, 0, 0, 0);
    csvRows->addRow(tr("&Folder (one Table.csv per table):"),
                    browseRow(m_folder, QStringLiteral("CsvFolder"), true));
    auto* pgPage = new QWidget(m_driverRows);
    auto* pgRows = new QFormLayout(pgPage);
    pgRows->setContentsMargins(0, 0, 0, 0);
    m_host = new QLineEdit(pgPage);
    m_host->setObjectName(QStringLiteral("Host"));
    m_host->setPlaceholderText(tr("localhost, a server name or a socket folder"));
    m_port = new QSpinBox(pgPage);
    m_port->setObjectName(QStringLiteral("Port"));
    m_port->setRange(0, 65535);
    // 0 means the driver's default port, which the caption gives as 5432.
    m_port->setSpecialValueText(tr("default (5432)"));
    m_database = new QLineEdit(pgPage);
    m_database->setObjectName(QStringLiteral("Database"));
    m_user = new QLineEdit(pgPage);
    m_user->setObjectName(QStringLiteral("User"));
    m_options = new QLineEdit(pgPage);
    m_options->setObjectName(QStringLiteral("Options"));
    m_options->setPlaceholderText(tr("e.g. sslmode=require"));
    pgRows->addRow(tr("&Host:"), m_host);
    pgRows->addRow(tr("&Port:"), m_port);
    pgRows->addRow(tr("&Database:"), m_database);
    pgRows->addRow(tr("&User:"), m_user);
    pgRows->addRow(tr("&Options:"), m_options);
    auto* note = new QLabel(tr("The password is never stored. It is asked once per session, unless the "
                               "PostgreSQL password file (~/.pgpass) or PGPASSWORD gives it."),
                            pgPage);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    pgRows->addRow(note);
    m_driverRows->addWidget(sqlitePage);
    m_driverRows->addWidget(csvPage);
    m_driverRows->addWidget(pgPage);
    rows->addRow(m_driverRows);

    m_addToRegistry = new QPushButton(tr("Add to &designer tables"), form);
    m_addToRegistry->setObjectName(QStringLiteral("AddToDesignerTables"));
    m_addToRegistry->setToolTip(
        tr("Adds the tables and fields this connection offers to the designer's tables, "
           "so that bands and texts can be bound to them"));
    m_addToRegistry->setEnabled(m_registry != nullptr);
    rows->addRow(m_addToRegistry);
    // addToDesignerTables throws when a connection cannot be listed; like the test and save, it
    // runs inside RunGuarded.
    connect(m_addToRegistry, &QPushButton::clicked, this,
            [this] { RunGuarded(this, [this] { addToDesignerTables(true); }); });
    // Changing the kind only switches the visible page; the values reach m_config at the next
    // storeConnection.
    connect(m_driver, &QComboBox::currentIndexChanged, this, [this] { updateDriverRows(); });
    // The name is stored when editing ends, so the list item and the tables that use the
    // connection follow a rename without a change of selection.
    connect(m_connName, &QLineEdit::editingFinished, this, [this] { storeConnection(); });
    return form;
}

QWidget* DataConnectionDialog::buildTableForm() {
    auto* form = new QWidget(this);
    auto* rows = new QFormLayout(form);
    m_tableName = new QComboBox(form);
    m_tableName->setObjectName(QStringLiteral("DesignerTable"));
    m_tableName->setEditable(true);
    m_tableConnection = new QComboBox(form);
    m_tableConnection->setObjectName(QStringLiteral("TableConnection"));
    m_source = new QComboBox(form);
    m_source->setObjectName(QStringLiteral("SourceTable"));
    m_source->setEditable(true);
    m_source->lineEdit()->setPlaceholderText(tr("the table of the same name"));
    m_query = new QPlainTextEdit(form);
    m_query->setObjectName(QStringLiteral("Query"));
    m_query->setPlaceholderText(
        tr("SELECT ... instead of a whole table; :NAME takes the master record's field NAME"));
    m_query->setMaximumHeight(fontMetrics().height() * 5);
    m_master = new QComboBox(form);
    m_master->setObjectName(QStringLiteral("MasterTable"));
    m_relation = new QLineEdit(form);
    m_relation->setObjectName(QStringLiteral("Relation"));
    m_relation->setPlaceholderText(tr("FIELD = MASTER_FIELD, ... (for whole tables and CSV files)"));
    auto* testButton = new QPushButton(tr("&Test"), form);
    testButton->setObjectName(QStringLiteral("TestButton"));
    testButton->setToolTip(tr("Runs this table's query and shows its first rows"));
    rows->addRow(tr("Designer &table:"), m_tableName);
    rows->addRow(tr("&Connection:"), m_tableConnection);
    rows->addRow(tr("&Source table:"), m_source);
    rows->addRow(tr("SQL &query:"), m_query);
    rows->addRow(tr("&Master table:"), m_master);
    rows->addRow(tr("&Relation:"), m_relation);
    rows->addRow(testButton);
    connect(testButton, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { test(); }); });
    // The list item follows the typed name at once, but the table's name in m_config changes only
    // at storeTable. m_loading stops loadTable's clear and setCurrentText from renaming the item
    // while the combo is filled.
    connect(m_tableName, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_loading || m_tableIndex < 0) return;
        m_tables->item(m_tableIndex)->setText(text);
    });
    return form;
}

// Example: with baseDir /r, the path /r/db/a.db gives db/a.db, while /x/a.db gives ../x/a.db and
// so stays /x/a.db. An empty or relative path is returned as typed.
QString DataConnectionDialog::relativePath(const QString& path) const {
    if (m_config.baseDir.isEmpty() || path.isEmpty() || !QDir::isAbsolutePath(path)) return path;
    const QString rel = QDir(m_config.baseDir).relativeFilePath(path);
    return rel.startsWith(QStringLiteral("..")) ? path : rel;
}

void DataConnectionDialog::updateDriverRows() {
    m_driverRows->setCurrentIndex(m_driver->currentIndex());
}

// An index outside the list blanks the form from a default-constructed entry and disables it.
// Because m_driver's signal is blocked while the fields are set, the page is switched by an
// explicit call.
void DataConnectionDialog::loadConnection(int index) {
    m_connIndex = index;
    const bool valid = index >= 0 && index < m_config.connections.size();
    const render::DataConnectionConfig c =
        valid ? m_config.connections.at(index) : render::DataConnectionConfig{};
    const QSignalBlocker block(m_driver);
    m_connName->setText(c.name);
    m_driver->setCurrentIndex(driverIndex(c.driver));
    // database holds a file path for SQLite and a database name for PostgreSQL, so each edit shows
    // it only for its own kind.
    m_file->setText(c.driver == u"sqlite" ? c.database : QString());
    m_folder->setText(c.folder);
    m_host->setText(c.host);
    m_port->setValue(c.port);
    m_database->setText(c.driver == u"postgresql" ? c.database : QString());
    m_user->setText(c.user);
    m_options->setText(c.options);
    updateDriverRows();
    for (QWidget* w : {static_cast<QWidget*>(m_connName), static_cast<QWidget*>(m_driver),
                       static_cast<QWidget*>(m_driverRows), static_cast<QWidget*>(m_addToRegistry)})
        w->setEnabled(valid && (w != m_addToRegistry || m_registry));
}

// Does nothing when no valid entry is selected. Only the fields of the selected kind are kept and
// the others are cleared, so changing a server connection to CSV drops its host, port, user and
// options.
void DataConnectionDialog::storeConnection() {
    if (m_connIndex < 0 || m_connIndex >= m_config.connections.size()) return;
    render::DataConnectionConfig& c = m_config.connections[m_connIndex];
    const QString oldName = c.name;
    c.name = m_connName->text().trimmed();
    c.driver = m_driver->currentData().toString();
    // Paths inside the report's folder are kept relative, so that the folder can move.
    c.database = c.driver == u"sqlite"       ? relativePath(m_file->text().trimmed())
                 : c.driver == u"postgresql" ? m_database->text().trimmed()
                                             : QString();
    c.folder = c.driver == u"csv" ? relativePath(m_folder->text().trimmed()) : QString();
    // Host, port, user and options belong only to the server kind; other kinds store them as empty
    // or 0.
    const bool server = c.driver == u"postgresql";
    c.host = server ? m_host->text().trimmed() : QString();
    c.port = server ? m_port->value() : 0;
    c.user = server ? m_user->text().trimmed() : QString();
    c.options = server ? m_options->text().trimmed() : QString();
    // Tables follow their connection's new name.
    if (oldName != c.name)
        for (render::DataTableConfig& t : m_config.tables)
            if (t.connection == oldName) t.connection = c.name;
    m_connections->item(m_connIndex)->setText(c.name);
    refreshCombos();
}

// The combo is refilled from the connections' current names and keeps the previous choice by its
// text. m_loading is set while the refill runs and cleared at the end.
void DataConnectionDialog::refreshCombos() {
    m_loading = true;
    const QString conn = m_tableConnection->currentText();
    m_tableConnection->clear();
    for (const render::DataConnectionConfig& c : m_config.connections)
        m_tableConnection->addItem(c.name);
    m_tableConnection->setCurrentText(conn);
    m_loading = false;
}

void DataConnectionDialog::loadTable(int index) {
    m_loading = true;
    m_tableIndex = index;
    const bool valid = index >= 0 && index < m_config.tables.size();
    const render::DataTableConfig t = valid ? m_config.tables.at(index) : render::DataTableConfig{};
    m_tableName->clear();
    // Offers the registry's table names; the combo stays editable, so any other name can be typed.
    if (m_registry)
        for (const auto& e : m_registry->Entries())
            m_tableName->addItem(e.Key->UserName());
    m_tableName->setCurrentText(t.name);
    refreshCombos();
    // refreshCombos clears m_loading before it returns, so it is set again for the rest of the
    // fill.
    m_loading = true;
    m_tableConnection->setCurrentText(t.connection);
    m_source->clear();
    m_source->setCurrentText(t.source);
    m_query->setPlainText(t.query);
    m_master->clear();
    m_master->addItem(QString());
    // A table is never offered as its own master, by name; the empty first item means no master.
    for (const render::DataTableConfig& other : m_config.tables)
        if (other.name != t.name) m_master->addItem(other.name);
    m_master->setCurrentText(t.master);
    m_relation->setText(relationText(t.relation));
    // Only the selected table's form: the Add button's menu must stay usable with no table.
    m_tableForm->setEnabled(valid);
    m_loading = false;
}

// The relation is parsed again from text, so malformed parts vanish from m_config and do not come
// back when the table is reloaded.
void DataConnectionDialog::storeTable() {
    if (m_tableIndex < 0 || m_tableIndex >= m_config.tables.size()) return;
    render::DataTableConfig& t = m_config.tables[m_tableIndex];
    t.name = m_tableName->currentText().trimmed();
    t.connection = m_tableConnection->currentText();
    t.source = m_source->currentText().trimmed();
    t.query = m_query->toPlainText().trimmed();
    t.master = m_master->currentText();
    t.relation = parseRelation(m_relation->text());
    m_tables->item(m_tableIndex)->setText(t.name);
}

// Stores both forms first, so the result includes edits still in the forms. trust starts from the
// user's settings, and this dialog's two choices override it.
render::DataConfig DataConnectionDialog::config() {
    storeConnection();
    storeTable();
    m_config.sampleRows = m_sampleRows->value();
    m_config.variables = m_parameters->values();
    m_config.sortByGroups = m_sortByGroups->isChecked();
    m_config.trust = render::DataTrust::fromUserSettings({});
    m_config.trust.anyPath = m_readAnywhere->isChecked();
    m_config.trust.statementTimeoutSeconds = m_statementTimeout->value();
    m_config.prompts = m_prompts;
    return m_config;
}

// Stores the form of the current entry before adding. The name is the first free one, compared
// without regard to case. Example: with "local" and "LOCAL2" taken, a SQLite connection is named
// "local3".
void DataConnectionDialog::addConnection(const QString& driver) {
    storeConnection();
    render::DataConnectionConfig c;
    c.driver = driver.toLower();
    QString base = c.driver == u"csv"      ? QStringLiteral("files")
                   : c.driver == u"sqlite" ? QStringLiteral("local")
                                           : QStringLiteral("server");
    c.name = base;
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const render::DataConnectionConfig& other : m_config.connections)
            taken = taken || other.name.compare(c.name, Qt::CaseInsensitive) == 0;
        if (!taken) break;
        c.name = base + QString::number(n);
    }
    if (c.driver == u"postgresql") c.host = QStringLiteral("localhost");
    m_config.connections.append(c);
    {
        // While blocked, the row change does not run storeConnection into the new index; the old
        // entry was already stored above, and loadConnection is called directly.
        const QSignalBlocker block(m_connections);
        m_connections->addItem(c.name);
        m_connections->setCurrentRow(m_connections->count() - 1);
    }
    loadConnection(m_connections->count() - 1);
    refreshCombos();
    m_connName->setFocus();
}

// A new table takes the selected connection, or else the first one, or no connection when none
// exists.
void DataConnectionDialog::addTable(const QString& name) {
    storeTable();
    render::DataTableConfig t;
    t.name = name;
    if (m_connIndex >= 0)
        t.connection = m_config.connections.at(m_connIndex).name;
    else if (!m_config.connections.isEmpty())
        t.connection = m_config.connections.front().name;
    m_config.tables.append(t);
    {
        const QSignalBlocker block(m_tables);
        m_tables->addItem(t.name);
        m_tables->setCurrentRow(m_tables->count() - 1);
    }
    loadTable(m_tables->count() - 1);
}

QString DataConnectionDialog::resultText() const {
    return m_result->text();
}

// config() also stores the forms, so the test runs the table as it is typed now. Nothing is tested
// when no table is selected.
void DataConnectionDialog::test() {
    const render::DataConfig c = config();
    if (m_tableIndex < 0) return;
    const QString table = c.tables.at(m_tableIndex).name;
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    const ConnectionProbe::Rows r = ConnectionProbe::firstRows(c, table, kTestRows);
    QPalette pal = m_result->palette();
    // Text turns red for an error and goes back to the normal text colour otherwise, because the
    // palette is set on every test.
    pal.setColor(QPalette::WindowText,
                 r.ok ? palette().color(QPalette::WindowText) : QColor(0xb0, 0x10, 0x10));
    m_result->setPalette(pal);
    if (!r.ok) {
        m_result->setText(r.error);
        return;
    }
    // With kTestRows 20: 0 rows gives "has no rows", 7 gives "All 7 rows", and exactly 20 gives
    // "The first 20 rows", because a full batch cannot show whether more rows follow.
    m_result->setText(r.rows.isEmpty()            ? tr("%1 has no rows").arg(table)
                      : r.rows.size() < kTestRows ? tr("All %1 rows of %2").arg(r.rows.size()).arg(table)
                                                  : tr("The first %1 rows of %2").arg(kTestRows).arg(table));
    m_grid->setColumnCount(static_cast<int>(r.fields.size()));
    m_grid->setHorizontalHeaderLabels(r.fields);
    m_grid->setRowCount(static_cast<int>(r.rows.size()));
    for (int row = 0; row < r.rows.size(); ++row)
        for (int col = 0; col < r.fields.size(); ++col)
            m_grid->setItem(row, col, new QTableWidgetItem(cellText(r.rows[row].value(col))));
    m_grid->resizeColumnsToContents();
}

// Returns the number of tables added, or 0 with no registry or no selected connection. It throws
// only when listing failed and found nothing, so tables listed despite an error are still
// imported. ask decides whether RegistryImport::add gets this dialog or null. Imported names
// collect in m_imported without duplicates. Reloading the table form makes the name combo offer
// the new tables.
int DataConnectionDialog::addToDesignerTables(bool ask) {
    if (!m_registry || m_connIndex < 0) return 0;
    const render::DataConfig c = config();
    QString error;
    const QList<ConnectionProbe::Table> found =
        ConnectionProbe::tables(c, c.connections.at(m_connIndex).name, &error);
    if (!error.isEmpty() && found.isEmpty()) throw Exception(error);
    const RegistryImport::Result added =
        RegistryImport::add(found, *m_registry, m_owner, ask ? this : nullptr);
    m_result->setText(RegistryImport::describe(added));
    for (const QString& name : added.names)
        if (!m_imported.contains(name)) m_imported << name;
    if (m_tableIndex >= 0) loadTable(m_tableIndex);
    return added.tables;
}

void DataConnectionDialog::save() {
    // The order is parameters, round trip, file, then user settings: a failed check leaves the
    // file and the settings as they were, and a failed write leaves the settings unchanged.
    if (const QString problem = m_parameters->problem(); !problem.isEmpty()) throw Exception(problem);
    const render::DataConfig c = config();
    // Read back what is written, so that a configuration the tools would refuse is caught here.
    QString error;
    if (!render::DataConfig::fromJson(c.toJson(), c.baseDir, &error)) throw Exception(error);
    AtomicFile::write(m_path, c.toJson());
    render::DataTrust::setReportMayReadAnywhere(m_report->FileName(), m_readAnywhere->isChecked());
    render::DataTrust::setUserStatementTimeout(m_statementTimeout->value());
}

// The dialog closes only when save ran to the end; anything it threw leaves the dialog open with
// the edits kept.
void DataConnectionDialog::accept() {
    bool saved = false;
    RunGuarded(this, [this, &saved] {
        save();
        saved = true;
    });
    if (saved) QDialog::accept();
}

#pragma once

#include "render/DataConfig.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TComponent;
class TDesignerTables;
class TfrxReport;

namespace connection {
class ReportParametersEditor;
}

// Report > Data Connection...: edits the data configuration beside the report (the JSON file
// the preview and orlinde-render read): connections (SQLite file, CSV folder, PostgreSQL
// server) and, per designer table, its source table or SQL query and its master. Test shows
// a table's first rows or the database's own error; tables found in a connection can be
// added to the designer tables. No password is ever written: the database client's own
// settings give it, or it is asked once per session.
class DataConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // Registry and Owner: where "Add to designer tables" adds (may be null). Prompts: who a
    // database asks for a password (may be null; outlives the dialog).
    DataConnectionDialog(TfrxReport* report, TDesignerTables* registry, TComponent* owner,
                         render::DatabasePrompts* prompts, QWidget* parent = nullptr);

    QString configPath() const { return m_path; }
    // The configuration as edited so far.
    render::DataConfig config();

    // Connections and tables, by index in the lists.
    QListWidget* connectionList() const { return m_connections; }
    QListWidget* tableList() const { return m_tables; }
    // Adds a connection of a driver ("sqlite", "csv", "postgresql") and selects it.
    void addConnection(const QString& driver);
    // Adds a table (a designer table's name) served by the selected connection and selects it.
    void addTable(const QString& name);
    QLineEdit* connectionName() const { return m_connName; }
    QLineEdit* databaseFile() const { return m_file; }
    QLineEdit* csvFolder() const { return m_folder; }
    QLineEdit* host() const { return m_host; }
    QSpinBox* port() const { return m_port; }
    QLineEdit* database() const { return m_database; }
    QLineEdit* user() const { return m_user; }
    QComboBox* sourceTable() const { return m_source; }
    QPlainTextEdit* query() const { return m_query; }
    QComboBox* masterTable() const { return m_master; }
    QLineEdit* relation() const { return m_relation; }
    // This computer's settings for the report, kept in the user's settings, never in the file.
    QCheckBox* readAnywhere() const { return m_readAnywhere; }
    QCheckBox* sortByGroups() const { return m_sortByGroups; }
    QSpinBox* statementTimeout() const { return m_statementTimeout; }
    // The report parameters' values ("variables"), kept in the configuration.
    connection::ReportParametersEditor* parameters() const { return m_parameters; }

    // Runs the selected table and shows its first rows (or the error) below.
    void test();
    QTableWidget* resultGrid() const { return m_grid; }
    QString resultText() const;
    // Adds the selected connection's tables and fields to the designer tables; returns how
    // many tables were added or grew.
    int addToDesignerTables(bool ask = true);

    // The designer tables "Add to designer tables" took in while the dialog was open: the
    // window makes them the report's data sets when the dialog is accepted.
    QStringList importedTables() const { return m_imported; }
    QToolButton* addTableButton() const { return m_addTableButton; }

    // Writes the configuration (atomically) and this computer's settings for the report.
    // Throws Exception when it cannot.
    void save();

public slots:
    void accept() override;

private:
    QWidget* buildConnectionForm();
    QWidget* buildTableForm();
    void loadConnection(int index);
    void storeConnection();
    void loadTable(int index);
    void storeTable();
    void updateDriverRows();
    void refreshCombos();
    QString relativePath(const QString& path) const;

    TfrxReport* m_report;
    TDesignerTables* m_registry;
    render::DatabasePrompts* m_prompts;
    TComponent* m_owner;
    QString m_path;
    render::DataConfig m_config;
    int m_connIndex = -1;
    int m_tableIndex = -1;
    bool m_loading = false;

    QListWidget* m_connections;
    QListWidget* m_tables;
    QLineEdit* m_connName;
    QComboBox* m_driver;
    QStackedWidget* m_driverRows;
    QLineEdit* m_file;
    QLineEdit* m_folder;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_options;
    QPushButton* m_addToRegistry;
    QGroupBox* m_tableBox;
    QWidget* m_tableForm = nullptr;
    QToolButton* m_addTableButton = nullptr;
    QStringList m_imported;
    QComboBox* m_tableName;
    QComboBox* m_tableConnection;
    QComboBox* m_source;
    QPlainTextEdit* m_query;
    QComboBox* m_master;
    QLineEdit* m_relation;
    QLabel* m_result;
    QTableWidget* m_grid;
    QSpinBox* m_sampleRows;
    QCheckBox* m_readAnywhere;
    QCheckBox* m_sortByGroups;
    QSpinBox* m_statementTimeout;
    connection::ReportParametersEditor* m_parameters;
};

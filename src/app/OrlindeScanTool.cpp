/*
 * Runs orlinde-scan over already decoded arguments. The options are parsed and checked first. Then
 * one headless data module loads each file in turn, so every load passes the module's load hook
 * and fills its table registry. For each file, that registry is printed as one JSON line with the
 * errors gathered for it. A single prompts object serves every load and is started afresh per
 * file, and the registry is emptied before each load. The optional save runs only after the loads,
 * and only when they were all clean.
 */
#include "OrlindeScanTool.h"

#include "DesignerDM.h"
#include "HeadlessDesignerPlatform.h"
#include "OrlindeScanJson.h"
#include "report/Exception.h"
#include "report/ToolLoadPrompts.h"
#include "report/ToolPasswords.h"

#include <QFile>
#include <new>
#include <vector>

namespace {

// A null string means the option was not given. An empty one means it was given with no value,
// which the checks after parsing refuse.
struct Options {
    QString passwordFile;
    QString saveAs;
    QStringList files;
};

// Takes each entry's user name and field list, in the order Entries yields them.
std::vector<app::ScanResultTable> registryTables(const TDesignerTables& tables) {
    std::vector<app::ScanResultTable> out;
    for (const auto& e : tables.Entries())
        out.push_back({e.Key->UserName(), e.Key->Fields()});
    return out;
}

} // namespace

QString OrlindeScanHelp() {
    return QStringLiteral(
        "Usage: orlinde-scan [--password-file PATH] [--save-as OUT] FILE...\n"
        "\n"
        "Loads each report template FILE the way the Orlinde designer does, without a window:\n"
        "the load empties the table registry, scans the report for its data sets, its\n"
        "definition memo, its DataSetName attributes and its Table.\"Field\" references, and\n"
        "then reads the report. For each FILE, in order, one JSON object is printed on its\n"
        "own line:\n"
        "\n"
        "  {\"file\": \"<FILE as given>\", \"tables\": [{\"name\": \"<table>\", \"fields\": [\"<field>\", "
        "...]}, ...],\n"
        "   \"errors\": [\"<message>\", ...]}\n"
        "\n"
        "\"tables\" is the registry after the load, in the order the tables were made; each\n"
        "table's fields in the order they were found. \"errors\" lists what the designer's\n"
        "load-error box would show for that load (the scanner's copy and the real load), and\n"
        "is empty for a clean load. When the scan stops at a table name that cannot be used,\n"
        "its error is listed and \"tables\" holds what the scan had made before it.\n"
        "\n"
        "FILE is opened by the bytes given. A byte of its name that is not part of valid\n"
        "UTF-8 appears in \"file\" (and in messages) as the escape \\udc80 to \\udcff, byte\n"
        "0x80 to 0xff (Python's os.fsencode turns such a string back into the name).\n"
        "\n"
        "Options:\n"
        "  --password-file PATH  read the password of protected or encrypted reports from\n"
        "                        the first line of PATH; without it, the password is asked\n"
        "                        for on the terminal. Passwords are never taken from the\n"
        "                        command line.\n"
        "  --save-as OUT         with exactly one FILE: after a clean load, save the report\n"
        "                        to OUT with the storage (compression, encryption) the\n"
        "                        report asks for (a report opened encrypted stays encrypted\n"
        "                        with the same password). Nothing is written when the load\n"
        "                        had errors. OUT is replaced all or nothing and keeps its\n"
        "                        owner, group, mode and extended attributes; a target that\n"
        "                        is not a regular file is refused.\n"
        "  --help                show this text.\n"
        "\n"
        "Exit status: 0 when every FILE loaded without errors; 1 when any had errors or\n"
        "could not be read (its line is still printed); 2 for a usage error.\n");
}

// Returns kScanExitUsage for a bad command line before anything is loaded, and kScanExitErrors
// when any load or the save failed. Otherwise it returns kScanExitClean; --help returns at once
// after printing the help text.
int runOrlindeScan(const QStringList& Arguments, const app::ScanToolIo& Io) {
    Options options;
    auto usage = [&](const QString& message) {
        Io.err(QStringLiteral("orlinde-scan: %1\nTry 'orlinde-scan --help'.\n").arg(message).toUtf8());
        return kScanExitUsage;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        // A lone "-" and anything after "--" are taken as file names, never as options.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            options.files << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            Io.out(OrlindeScanHelp().toUtf8());
            return kScanExitClean;
        } else if (a == QLatin1String("--password-file") || a == QLatin1String("--save-as")) {
            // The value is the next argument whatever it looks like, so "--save-as --help" saves
            // to a file named --help.
            if (i + 1 >= Arguments.size()) return usage(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("--save-as") ? options.saveAs : options.passwordFile) = Arguments.at(++i);
        } else if (a.startsWith(QLatin1String("--password-file=")) ||
                   a.startsWith(QLatin1String("--save-as="))) {
            // Splits at the first '=', so "--save-as=a=b" gives a=b. An empty value after '=' is
            // caught by the checks below.
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            (a.startsWith(QLatin1String("--save-as")) ? options.saveAs : options.passwordFile) =
                a.mid(eq + 1);
        } else if (a.startsWith(QLatin1String("--password"))) {
            // Any other option starting with --password, such as --password=x, is refused, so no
            // password is read from the command line.
            return usage(
                QStringLiteral("passwords are not taken from the command line; use --password-file"));
        } else {
            return usage(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (options.files.isEmpty()) return usage(QStringLiteral("no report file given"));
    // The checks run after all arguments are read, so an option's position does not matter. A
    // value given as an empty string, such as "--password-file=", is refused here.
    if (!options.saveAs.isNull() && options.files.size() != 1)
        return usage(QStringLiteral("--save-as takes exactly one FILE"));
    if (!options.passwordFile.isNull() && options.passwordFile.isEmpty())
        return usage(QStringLiteral("--password-file needs a value"));
    if (!options.saveAs.isNull() && options.saveAs.isEmpty())
        return usage(QStringLiteral("--save-as needs a value"));

    // Stays empty without --password-file. Both it and Io.askPassword are passed to the prompts.
    std::optional<QString> filePassword;
    if (!options.passwordFile.isNull()) {
        QString error;
        filePassword = readPasswordFile(options.passwordFile, &error);
        // A failed read of the password file is reported as a usage error with its message, before
        // any report is touched.
        if (!filePassword) return usage(error);
    }

    report::ToolLoadPrompts prompts(filePassword, Io.askPassword);

    // No designer, no boxes: the tool reports through its output instead.
    app::HeadlessDesignerPlatform platform(&prompts);
    // With no arguments, DataModuleCreate loads nothing, and the headless platform makes its
    // designer run and terminate do nothing.
    TDesignerDM dm(&platform, {});
    // Installs the load hook that fills dm.tables on every load below.
    dm.DataModuleCreate();

    int status = kScanExitClean;
    for (const QString& file : options.files) {
        prompts.startReport(file);
        // Taken after startReport: the list into which this file's messages gather, from the
        // prompts and from the catches below alike.
        QStringList& errors = prompts.errors();
        // A file that cannot be read never reaches the hook; it must not show the last one's tables.
        dm.tables->Clear();
        try {
            // A failure escaping the load is listed as an error for this file instead of ending
            // the run, so the following files are still scanned.
            dm.Report->LoadFromFile(file, true);
        } catch (const Exception& e) {
            errors << e.Message();
        } catch (const std::bad_alloc&) {
            errors << QStringLiteral("Not enough memory to load the report");
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
        // A line is printed for every file, failed or not, with whatever the registry held when
        // the load stopped.
        Io.out(scanResultLine(file, registryTables(*dm.tables), errors) + '\n');
        // One failed file is enough to make the exit status kScanExitErrors.
        if (!errors.isEmpty()) status = kScanExitErrors;
    }

    if (!options.saveAs.isNull()) {
        // The save is skipped on any earlier error; with exactly one file, that means its load
        // failed.
        if (status != kScanExitClean) {
            Io.err(QStringLiteral("orlinde-scan: not saving %1: the load had errors\n")
                       .arg(options.saveAs)
                       .toUtf8());
        } else {
            // Reports a save failure and sets the exit status to errors.
            auto failed = [&](const QString& message) {
                Io.err(QStringLiteral("orlinde-scan: %1\n").arg(message).toUtf8());
                status = kScanExitErrors;
            };
            // The old file stays as it was whatever fails here.
            try {
                // SaveToFile's warnings go to the error stream but leave the status clean.
                for (const QString& warning : dm.Report->SaveToFile(options.saveAs))
                    Io.err(QStringLiteral("orlinde-scan: warning: %1\n").arg(warning).toUtf8());
            } catch (const Exception& e) {
                failed(e.Message());
            } catch (const std::bad_alloc&) {
                failed(QStringLiteral("Cannot save file %1: not enough memory").arg(options.saveAs));
            } catch (const std::exception& e) {
                failed(QStringLiteral("Cannot save file %1: %2")
                           .arg(options.saveAs, QString::fromUtf8(e.what())));
            }
        }
    }
    // Clears the load hook and frees the registry now. The destructor then sees FDestroyed and
    // does not run this again.
    dm.DataModuleDestroy();
    return status;
}

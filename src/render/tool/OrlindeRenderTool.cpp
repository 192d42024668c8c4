/*
 * Implements the orlinde-render command. runOrlindeRender first parses every argument into
 * Options. Any batch option hands the run to BatchCommand; otherwise a single report is rendered.
 * For a single report it loads the template through password prompts, takes the data source from
 * --data or from the configuration beside the report, and builds a DataProvider under the user's
 * trust settings. It then runs ReportEngine into a PDF or PNG sink and prints the warnings.
 * configFor decides what a --data path is, and withBesideTables lets a named database file or CSV
 * folder serve the report's own configuration while keeping that configuration's table
 * definitions.
 */
#include "OrlindeRenderTool.h"

#include "BatchCommand.h"
#include "DataArgument.h"
#include "render/DataConfig.h"
#include "render/PdfSink.h"
#include "render/PngSink.h"
#include "render/RegularFile.h"
#include "render/ReportEngine.h"
#include "render/ReportParameters.h"
#include "render/TableSchema.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/NativePath.h"
#include "report/Report.h"
#include "report/ToolLoadPrompts.h"
#include "report/ToolPasswords.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <sys/stat.h>

namespace {

// The command line as parsed. A value of -1 in sampleRows, seed and statementTimeout means "not
// given", so the configuration's or the settings' own value is kept.
struct Options {
    QString data;
    QString output;
    QString format;
    QString passwordFile;
    QString report;
    int sampleRows = -1;
    qint64 seed = -1;
    int dpi = 150;
    qint64 timeLimitSeconds = 600;
    // Kept in MiB: the default is shifted down by 20 bits here, and the run shifts the value back
    // up by 20 into bytes, so 4096 becomes 4294967296.
    qint64 memoryLimitMiB = render::RenderBudget::defaultMemoryLimit() >> 20;
    bool warningsJson = false;
    QVariantMap parameters; // --set, in the order given; the last of a name wins
    QString locale;         // null: the environment's
    QStringList allowPaths;
    QStringList allowHosts;
    int statementTimeout = -1;
    QString jobs;
    int workers = 0; // 0: one per core
    QString splitBy;
    QString name;
    QString shard;
};

// Whether two paths name the same file (also through links); false when either is missing.
bool sameFile(const QString& a, const QString& b) {
    // stat follows symbolic links, so comparing device and inode numbers catches a link to the
    // report or a hard link to it. If either stat fails, for example because the output does not
    // exist yet, the answer is false.
    struct stat x {
    }, y{};
    return ::stat(NativePath::encode(a).constData(), &x) == 0 &&
           ::stat(NativePath::encode(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace

namespace rendertool {

// Decides by what is on disk. A folder is a CSV source, and a file starting with the SQLite header
// is a database; for both, *direct is set and the path is added to the allowed paths. A file whose
// text starts with '{' is read as a configuration, and anything else is an error.
std::optional<render::DataConfig> configFor(const QString& data, QString* error, bool* direct) {
    bool ignored = false;
    // Lets callers pass no flag: the local takes the writes, so the code below needs no null
    // checks.
    if (!direct) direct = &ignored;
    *direct = false;
    const QFileInfo fi(data);
    if (!fi.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(data);
        return std::nullopt;
    }
    render::DataConfig c;
    // baseDir is the folder that contains the named path, whichever kind it turns out to be.
    c.baseDir = fi.absolutePath();
    // A folder or database named on the command line is the user's own choice.
    if (fi.isDir()) {
        *direct = true;
        c.connections.append(
            {QStringLiteral("csv"), QStringLiteral("csv"), {}, fi.absoluteFilePath(), {}, 0, {}, {}});
        c.trust.allowedPaths << fi.absoluteFilePath();
        return c;
    }
    QFile f;
    if (!render::RegularFile::open(f, data, error)) return std::nullopt;
    // peek reads ahead without moving the read position; 64 bytes cover the 16-byte SQLite header
    // and the start of a JSON text.
    const QByteArray head = f.peek(64);
    // The header ends in a zero byte, hence the explicit length 16; without it the literal would
    // stop before the zero.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *direct = true;
        c.connections.append(
            {QStringLiteral("sqlite"), QStringLiteral("sqlite"), fi.absoluteFilePath(), {}, {}, 0, {}, {}});
        c.trust.allowedPaths << fi.absoluteFilePath();
        return c;
    }
    // A configuration is a JSON object; anything else is named for what it is not.
    const QByteArray start = (head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head).trimmed();
    if (!start.startsWith('{')) {
        *error =
            QStringLiteral("%1 is not a data configuration (JSON), an SQLite database or a folder of CSV "
                           "files")
                .arg(data);
        return std::nullopt;
    }
    // The '{' test only decides which message a clearly foreign file gets; readFile does the real
    // parsing and reports its own errors.
    return render::DataConfig::readFile(data, error);
}

// --data naming one database file or CSV folder for a report that has a configuration beside
// it: the configuration's tables (queries, masters, relations) stay, and its connections of
// that kind read the given source. Without such a connection the tables cannot be kept: said.
render::DataConfig withBesideTables(const render::DataConfig& given, const QString& report, QString* note) {
    // The configuration that would be used for this report without --data.
    const QString beside = render::DataConfig::pathForReport(report);
    // Nothing is merged when the given config has no connection or no beside file exists; the
    // given config comes back unchanged.
    if (given.connections.isEmpty() || !QFileInfo::exists(beside)) return given;
    QString error;
    std::optional<render::DataConfig> configured = render::DataConfig::readFile(beside, &error);
    if (!configured) {
        *note = QStringLiteral("%1 is not used: %2").arg(beside, error);
        return given;
    }
    // Only the first given connection is taken; configFor builds exactly one for a direct source.
    const render::DataConnectionConfig& source = given.connections.first();
    bool served = false;
    // Every connection with the same driver, compared without case, is pointed at the given
    // source, so two sqlite connections both read the one file. Connections of other drivers keep
    // their own sources.
    for (render::DataConnectionConfig& c : configured->connections) {
        if (c.driver.compare(source.driver, Qt::CaseInsensitive) != 0) continue;
        c.database = source.database;
        c.folder = source.folder;
        served = true;
    }
    // The file or folder named on the command line stays the user's own choice.
    configured->trust.allowedPaths << given.trust.allowedPaths;
    // Falling back to the given config drops the beside configuration's queries, masters and
    // relations, and the note tells the user so.
    if (!served) {
        *note = QStringLiteral("the tables of %1 are not used: it has no %2 connection")
                    .arg(beside, source.driver);
        return given;
    }
    return *configured;
}

} // namespace rendertool

// Printed to stdout by --help, which then exits 0. Ranges checked in runOrlindeRender, such as
// --dpi from 10 to 2400 and --workers from 1 to 256, are not stated in it.
QString orlindeRenderHelp() {
    return QStringLiteral(
        "Usage: orlinde-render [OPTIONS] -o OUT REPORT.fr3\n"
        "       orlinde-render [OPTIONS] --split-by EXPR [--name TEXT] -o FOLDER REPORT.fr3\n"
        "       orlinde-render [OPTIONS] --jobs FILE [--workers N] [--shard I/N]\n"
        "\n"
        "Runs the report template over data and writes the finished report: PDF (text stays\n"
        "text) or one PNG image per page.\n"
        "\n"
        "Data:\n"
        "  --data CONFIG.json    a data configuration: which source serves which table\n"
        "  --data DIR            a folder with one Table.csv per table (UTF-8, header row)\n"
        "  --data FILE.sqlite    an SQLite database: each table from the table of its name\n"
        "  Without --data, REPORT.data.json beside the report is used when it exists; with a\n"
        "  database file or folder, its tables (queries, masters) read from what --data names.\n"
        "  Tables that no source serves get generated sample rows, chosen from the field names.\n"
        "  --sample-rows N       rows per sample table (default 10)\n"
        "  --allow-path DIR      let the data configuration read files in DIR too (repeatable);\n"
        "                        by itself it reads only files in its own folder, links resolved\n"
        "  --allow-host HOST     send the PostgreSQL password of PGPASSWORD or ~/.pgpass to HOST\n"
        "                        (HOST or HOST:PORT; repeatable) besides the approved servers in\n"
        "                        your settings; other servers never get it\n"
        "  --statement-timeout S time limit of one database query in seconds (default from your\n"
        "                        settings, else 60; 0: none)\n"
        "  --seed S              seed of the sample values (default 1)\n"
        "  --set NAME=VALUE      the value of a report parameter or variable, or of the dialog\n"
        "                        control NAME as the report's code reads it (repeatable);\n"
        "                        whole and decimal numbers (12, -3.5) and ISO dates\n"
        "                        (2024-01-31) are taken as such, anything else as text. Wins\n"
        "                        over the data configuration's \"variables\". A parameter\n"
        "                        without a value prints a sample value, with a warning.\n"
        "\n"
        "Output:\n"
        "  -o, --output OUT      the file to write; an existing file is replaced only when the\n"
        "                        whole report has been written\n"
        "  --format pdf|png      default: png when OUT ends in .png, else pdf\n"
        "  --dpi N               resolution of PNG images (default 150)\n"
        "                        The output must not be the report or its data file.\n"
        "                        A one-page report goes to OUT; longer ones to OUT with the page\n"
        "                        number before the extension (out-1.png, out-2.png, ...).\n"
        "\n"
        "Formats:\n"
        "  --locale NAME         numbers, dates, month and day names as in the locale NAME\n"
        "                        (ru_RU, de_DE, fa_IR); C gives fixed settings (dd.mm.yyyy,\n"
        "                        '.' and ','). Default: the environment's locale (LC_ALL,\n"
        "                        LC_TIME, LANG). A display format that names its own\n"
        "                        separators keeps them.\n"
        "Many reports in one run:\n"
        "  --split-by EXPR       one report per value of EXPR, a field of the table a top-level\n"
        "                        data band reads (<Customers.\"Id\">): each run of records with\n"
        "                        the same value is a complete report with its own page numbers,\n"
        "                        written into the folder -o names\n"
        "  --name TEXT           the file name of each, with [expressions] over that table\n"
        "                        ('invoice-[<Customers.\"Id\">].pdf'; default REPORT-[EXPR].pdf).\n"
        "                        Values cannot leave the folder: / \\ : * ? \" < > | and control\n"
        "                        characters become _; a name met again gets -2, -3, ...\n"
        "  --jobs FILE           render the jobs of a JSON Lines file, one a line:\n"
        "                        {\"report\": ..., \"data\": ..., \"set\": {...}, \"output\": ...}\n"
        "                        (\"split-by\" and \"name\" too); paths relative to FILE. \"set\"\n"
        "                        gives report variables values. A bad line is reported with its\n"
        "                        line number and the other jobs run.\n"
        "  --workers N           render on N threads (default: one per core)\n"
        "  --shard I/N           only part I (0 to N-1) of N of the job file: the jobs on lines L\n"
        "                        with (L - 1) mod N = I, so that N machines share one file\n"
        "  These print one JSON line per output on stdout: {\"job\": LINE, \"part\": N,\n"
        "  \"output\": ..., \"status\": \"ok\"|\"warnings\"|\"failed\"|\"invalid\", \"exit\": 0-3,\n"
        "  \"pages\": N, \"warnings\": [...], \"seconds\": S, \"error\": ...}. On a terminal a status\n"
        "  line on stderr tells the progress.\n"
        "\n"
        "Limits:\n"
        "  --time-limit SECONDS  stop a render that takes longer (default 600; 0: no limit)\n"
        "  --memory-limit MIB    stop a render that needs more memory (default: half of the\n"
        "                        machine's; 0: no limit)\n"
        "\n"
        "Other:\n"
        "  --password-file PATH  the password of a protected report, from the first line of\n"
        "                        PATH; without it the password is asked for on the terminal.\n"
        "                        Passwords are never taken from the command line.\n"
        "  --warnings-json       print the warnings on stdout as JSON Lines:\n"
        "                        {\"cause\": ..., \"object\": ..., \"text\": ..., \"message\": ...}\n"
        "  --help                show this text.\n"
        "\n"
        "What the engine cannot do it reports as a warning (an unknown function or field, an\n"
        "object it does not draw); the object prints with its expression left visible. The\n"
        "report's code runs: where it fails or cannot be read, a warning names the handler and\n"
        "line; ShowMessage in the code becomes a warning too.\n"
        "\n"
        "Exit status: 0 rendered without warnings; 1 rendered with warnings; 2 usage error;\n"
        "3 nothing rendered (a report, data or job file that cannot be read, an output that\n"
        "cannot be written). With --jobs or --split-by: the worst of the outputs.\n");
}

// All arguments are parsed before anything is read or written, so a bad option gives exit 2 with
// no side effects. --help is the exception: it prints and returns at once.
int runOrlindeRender(const QStringList& Arguments, const rendertool::RenderToolIo& Io) {
    Options o;
    // usage and fail print the message and return the exit code, so each check below is a single
    // return statement: usage gives 2 with a hint, fail gives 3.
    auto usage = [&](const QString& message) {
        Io.err(QStringLiteral("orlinde-render: %1\nTry 'orlinde-render --help'.\n").arg(message).toUtf8());
        return kRenderExitUsage;
    };
    auto fail = [&](const QString& message) {
        Io.err(QStringLiteral("orlinde-render: %1\n").arg(message).toUtf8());
        return kRenderExitNothing;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        QString a = Arguments.at(i);
        // Anything not starting with '-', a lone '-', and every argument after "--" is the report
        // path; a second such argument, as in "a.fr3 b.fr3", is an error.
        if (optionsEnded || !a.startsWith(u'-') || a == u"-") {
            if (!o.report.isNull()) return usage(QStringLiteral("more than one report given"));
            o.report = a;
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        if (a == u"--help" || a == u"-h") {
            Io.out(orlindeRenderHelp().toUtf8());
            return kRenderExitClean;
        }
        if (a == u"--warnings-json") {
            o.warningsJson = true;
            continue;
        }
        // Any option that starts with --password, other than --password-file, is refused with or
        // without a value, so --password=x and --password x both stop the run.
        if (a.startsWith(u"--password") && !a.startsWith(u"--password-file"))
            return usage(
                QStringLiteral("passwords are not taken from the command line; use --password-file"));
        QString value;
        bool hasValue = false;
        // Only long options take the inline form, split at the first '=': "--set=Year=2026" gives
        // "--set" and "Year=2026". "-o=x" is not split and is reported as an unknown option.
        if (const qsizetype eq = a.indexOf(u'='); a.startsWith(u"--") && eq > 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            hasValue = true;
        }
        static const QStringList withValue{"--data",
                                           "--sample-rows",
                                           "--seed",
                                           "--format",
                                           "--dpi",
                                           "--password-file",
                                           "-o",
                                           "--output",
                                           "--allow-path",
                                           "--allow-host",
                                           "--statement-timeout",
                                           "--time-limit",
                                           "--memory-limit",
                                           "--set",
                                           "--locale",
                                           "--jobs",
                                           "--workers",
                                           "--name",
                                           "--split-by",
                                           "--shard"};
        if (!withValue.contains(a)) return usage(QStringLiteral("unknown option %1").arg(a));
        // Without an inline value the next argument is taken even if it starts with '-', so
        // "--name -x" sets the name to "-x".
        if (!hasValue) {
            if (i + 1 >= Arguments.size()) return usage(QStringLiteral("%1 needs a value").arg(a));
            value = Arguments.at(++i);
        }
        // Empty values are refused whichever form gave them, such as "--data=" or --data "".
        if (value.isEmpty()) return usage(QStringLiteral("%1 needs a value").arg(a));
        bool ok = true;
        if (a == u"--data")
            o.data = value;
        else if (a == u"-o" || a == u"--output")
            o.output = value;
        else if (a == u"--format")
            o.format = value.toLower();
        else if (a == u"--password-file")
            o.passwordFile = value;
        else if (a == u"--locale") {
            // The locale is checked now, so a wrong name is a usage error. An unknown environment
            // locale, met later, only warns.
            if (!render::FormatSettings::forLocale(value))
                return usage(QStringLiteral("--locale: no locale is named '%1'").arg(value));
            o.locale = value;
        } else if (a == u"--set") {
            const auto assignment = render::ReportParameters::parseAssignment(value);
            if (!assignment) return usage(QStringLiteral("--set takes NAME=VALUE, not '%1'").arg(value));
            // --set names are matched without case: a later --set year=1 replaces an earlier
            // Year=2026 and keeps the later spelling.
            for (const QString& known : o.parameters.keys())
                if (known.compare(assignment->first, Qt::CaseInsensitive) == 0) o.parameters.remove(known);
            o.parameters.insert(assignment->first, assignment->second);
        } else if (a == u"--allow-path")
            o.allowPaths << value;
        else if (a == u"--allow-host")
            o.allowHosts << value;
        else if (a == u"--statement-timeout") {
            // toInt clears ok for text that is not a whole number; each range test is then added
            // to it.
            o.statementTimeout = value.toInt(&ok);
            ok = ok && o.statementTimeout >= 0;
        } else if (a == u"--sample-rows") {
            o.sampleRows = value.toInt(&ok);
            ok = ok && o.sampleRows >= 0 && o.sampleRows <= 1000000;
        } else if (a == u"--seed") {
            o.seed = value.toLongLong(&ok);
            ok = ok && o.seed >= 0;
        } else if (a == u"--jobs")
            o.jobs = value;
        else if (a == u"--split-by")
            o.splitBy = value;
        else if (a == u"--name")
            o.name = value;
        else if (a == u"--shard")
            o.shard = value;
        else if (a == u"--workers") {
            o.workers = value.toInt(&ok);
            ok = ok && o.workers >= 1 && o.workers <= 256;
        } else if (a == u"--dpi") {
            o.dpi = value.toInt(&ok);
            ok = ok && o.dpi >= 10 && o.dpi <= 2400;
        } else if (a == u"--time-limit") {
            o.timeLimitSeconds = value.toLongLong(&ok);
            // The upper bounds keep the later conversion in range: 10,000,000 seconds times 1000
            // fits easily in 64 bits.
            ok = ok && o.timeLimitSeconds >= 0 && o.timeLimitSeconds <= 10'000'000;
        } else if (a == u"--memory-limit") {
            o.memoryLimitMiB = value.toLongLong(&ok);
            // 2^40 MiB shifted up by 20 gives 2^60 bytes, which still fits in a qint64.
            ok = ok && o.memoryLimitMiB >= 0 && o.memoryLimitMiB <= (qint64(1) << 40);
        }
        // ok stays true for options that have no numeric check.
        if (!ok) return usage(QStringLiteral("%1: '%2' is not a valid value").arg(a, value));
    }
    // Any one of these options sends the run to BatchCommand, which gets the usage lambda so that
    // its own argument errors also exit 2.
    if (!o.jobs.isEmpty() || !o.splitBy.isEmpty() || !o.shard.isEmpty() || !o.name.isEmpty())
        return rendertool::BatchCommand{o.jobs,
                                        o.report,
                                        o.output,
                                        o.data,
                                        o.format,
                                        o.passwordFile,
                                        o.splitBy,
                                        o.name,
                                        o.shard,
                                        o.workers,
                                        o.dpi,
                                        o.sampleRows,
                                        o.seed,
                                        o.allowPaths,
                                        o.allowHosts,
                                        o.statementTimeout,
                                        o.timeLimitSeconds,
                                        o.memoryLimitMiB}
            .run(Io, usage);
    if (o.report.isEmpty()) return usage(QStringLiteral("no report file given"));
    if (o.output.isEmpty()) return usage(QStringLiteral("no output file given (-o OUT)"));
    // The format follows the output name without case: out.PNG gives png, while out.pdf or a name
    // with no extension gives pdf.
    if (o.format.isEmpty()) o.format = o.output.endsWith(u".png", Qt::CaseInsensitive) ? "png" : "pdf";
    if (o.format != u"pdf" && o.format != u"png")
        return usage(QStringLiteral("--format must be pdf or png, not %1").arg(o.format));

    // Nothing is written over what this run reads.
    if (sameFile(o.output, o.report))
        return usage(QStringLiteral("the output %1 is the report itself; choose another file").arg(o.output));

    // Null when no --password-file is given; an unreadable password file is a usage error, not a
    // render failure.
    std::optional<QString> filePassword;
    if (!o.passwordFile.isNull()) {
        QString error;
        filePassword = readPasswordFile(o.passwordFile, &error);
        if (!filePassword) return usage(error);
    }

    // The report.
    TfrxReport report;
    {
        // The prompts get both the file password and Io.askPassword, and collect the errors raised
        // while loading; their error list is read below.
        report::ToolLoadPrompts prompts(filePassword, Io.askPassword);
        prompts.startReport(o.report);
        report.SetPrompts(&prompts);
        // The guard clears the report's pointer to the prompts when this block ends on any path,
        // including the early fail below, since prompts dies with the block while report lives on.
        const auto noPrompts = qScopeGuard([&report] { report.SetPrompts(nullptr); });
        QStringList& loadErrors = prompts.errors();
        bool loaded = false;
        try {
            loaded = report.LoadFromFile(o.report, true);
        } catch (const Exception& e) {
            loadErrors << e.Message();
        }
        // A load that returns true but recorded errors still counts as failed; a false with no
        // messages gets a generic one.
        if (!loaded || !loadErrors.isEmpty()) {
            if (loadErrors.isEmpty()) loadErrors << QStringLiteral("cannot read %1").arg(o.report);
            return fail(QStringLiteral("%1: %2").arg(o.report, loadErrors.join(QStringLiteral("; "))));
        }
    }

    // The data.
    const QList<render::TableSchema> tables = render::reportTables(report);
    QString dataPath = o.data;
    // --data wins; without it, the configuration beside the report is used when that file exists.
    if (dataPath.isEmpty() && QFileInfo::exists(render::DataConfig::pathForReport(o.report)))
        dataPath = render::DataConfig::pathForReport(o.report);
    // Checked after the path is chosen, so the beside configuration is protected as well as one
    // named by --data.
    if (!dataPath.isEmpty() && sameFile(o.output, dataPath))
        return usage(
            QStringLiteral("the output %1 is the data file %2; choose another file").arg(o.output, dataPath));
    render::DataConfig config;
    if (!dataPath.isEmpty()) {
        QString error;
        bool direct = false;
        std::optional<render::DataConfig> c = rendertool::configFor(dataPath, &error, &direct);
        if (!c) return fail(error);
        config = *c;
        // Only a database file or CSV folder named directly is merged with the beside
        // configuration; a JSON configuration is used as it is.
        if (direct) {
            QString note;
            config = rendertool::withBesideTables(config, o.report, &note);
            // The note goes to stderr and the run continues with whichever config withBesideTables
            // returned.
            if (!note.isEmpty()) Io.err(QStringLiteral("orlinde-render: note: %1\n").arg(note).toUtf8());
        }
    }
    // The configuration is the report's; what it may reach is the user's to say.
    const QStringList named = config.trust.allowedPaths;
    config.trust = render::DataTrust::fromUserSettings(o.report);
    config.trust.allowedPaths << named << o.allowPaths;
    config.trust.allowedHosts << o.allowHosts;
    // -1 leaves the value from the settings or the configuration in place.
    if (o.statementTimeout >= 0) config.trust.statementTimeoutSeconds = o.statementTimeout;
    if (o.sampleRows >= 0) config.sampleRows = o.sampleRows;
    if (o.seed >= 0) config.seed = static_cast<quint64>(o.seed);
    QString dataError;
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(config, tables, &dataError);
    // A provider that cannot be built means nothing is rendered: exit 3.
    if (!data) return fail(dataError);

    // The run.
    render::RenderOptions options;
    // A null locale means --locale was not given, and the system locale's name, such as de_DE, is
    // looked up instead. If that name is unknown, the run warns and uses fixed settings rather
    // than stopping.
    const QString localeName = o.locale.isNull() ? QLocale::system().name() : o.locale;
    const std::optional<render::FormatSettings> format = render::FormatSettings::forLocale(localeName);
    if (!format)
        Io.err(
            QStringLiteral("orlinde-render: warning: the locale %1 is not known; fixed settings are used\n")
                .arg(localeName)
                .toUtf8());
    options.format = format.value_or(render::FormatSettings());
    // Configuration variables come first; each --set then replaces any name matching without case,
    // so --set wins over "variables".
    options.parameters = config.parameterValues();
    options.sortByGroups = config.sortByGroups;
    for (auto it = o.parameters.cbegin(); it != o.parameters.cend(); ++it) {
        for (const QString& known : options.parameters.keys())
            if (known.compare(it.key(), Qt::CaseInsensitive) == 0) options.parameters.remove(known);
        options.parameters.insert(it.key(), it.value());
    }
    // Picture lookups get the report's folder and the same trust settings as the data.
    options.pictureFiles = {QFileInfo(o.report).absolutePath(), config.trust};
    // Seconds to milliseconds and MiB to bytes; 0 stays 0.
    options.timeLimitMs = o.timeLimitSeconds * 1000;
    options.memoryLimitBytes = o.memoryLimitMiB << 20;
    // Set only when Io has a progress sink, as main gives one when stderr is a terminal; the
    // callback answers true each time.
    if (Io.progress)
        options.progress = [&](int page, int total) {
            Io.progress(page, total);
            return true;
        };
    render::ReportEngine engine(report, *data, options);
    bool ok = false;
    QString error;
    QStringList saveWarnings;
    if (o.format == u"pdf") {
        // The whole document first; the old file is replaced only when it is complete.
        QBuffer pdf;
        // The whole PDF is built in memory, so a failed run never touches the output file.
        pdf.open(QIODevice::WriteOnly);
        render::PdfSink sink(&pdf);
        ok = engine.run(sink);
        if (ok) {
            try {
                // Exceptions from writing turn into a failed run carrying their message.
                saveWarnings = AtomicFile::write(o.output, pdf.data());
            } catch (const Exception& e) {
                ok = false;
                error = e.Message();
            }
        }
    } else {
        // The PNG sink gets the output path and dpi and writes the page files itself; its save
        // warnings are gathered like AtomicFile's.
        render::PngSink sink(o.output, o.dpi);
        ok = engine.run(sink);
        saveWarnings = sink.saveWarnings();
    }
    // Page 0 makes main's progress callback clear the status line before any warning is printed.
    if (Io.progress) Io.progress(0, 0);
    // An error from writing the PDF is kept; only otherwise does the engine's own error string
    // stand.
    if (!ok && error.isEmpty()) error = engine.errorString();

    // Engine warnings go to stdout as JSON Lines with --warnings-json, and to stderr as text
    // otherwise; save warnings always go to stderr as text.
    for (const render::RenderWarning& w : engine.warnings().list()) {
        if (o.warningsJson)
            Io.out(w.toJson() + '\n');
        else
            Io.err(QStringLiteral("orlinde-render: warning: %1\n").arg(w.toString()).toUtf8());
    }
    for (const QString& w : saveWarnings)
        Io.err(QStringLiteral("orlinde-render: warning: %1\n").arg(w).toUtf8());
    if (!ok) return fail(QStringLiteral("%1 was not rendered: %2").arg(o.report, error));
    // Exit 3 when nothing was rendered; otherwise 1 when the engine warned and 0 when it did not.
    // Save warnings alone do not raise the status to 1.
    return engine.warnings().isEmpty() ? kRenderExitClean : kRenderExitWarnings;
}

#include "OrlindeRenderTool.h"

#include "BatchCommand.h"
#include "DataArgument.h"
#include "render/DataConfig.h"
#include "render/PdfSink.h"
#include "render/PngSink.h"
#include "render/RegularFile.h"
#include "render/ReportEngine.h"
#include "render/TableSchema.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/NativePath.h"
#include "report/Report.h"
#include "report/ToolPasswords.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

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
    qint64 memoryLimitMiB = render::RenderBudget::defaultMemoryLimit() >> 20;
    bool warningsJson = false;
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
    struct stat x {
    }, y{};
    return ::stat(NativePath::encode(a).constData(), &x) == 0 &&
           ::stat(NativePath::encode(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace

namespace rendertool {

std::optional<render::DataConfig> configFor(const QString& data, QString* error) {
    const QFileInfo fi(data);
    if (!fi.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(data);
        return std::nullopt;
    }
    render::DataConfig c;
    c.baseDir = fi.absolutePath();
    // A folder or database named on the command line is the user's own choice.
    if (fi.isDir()) {
        c.connections.append(
            {QStringLiteral("csv"), QStringLiteral("csv"), {}, fi.absoluteFilePath(), {}, 0, {}, {}});
        c.trust.allowedPaths << fi.absoluteFilePath();
        return c;
    }
    QFile f;
    if (!render::RegularFile::open(f, data, error)) return std::nullopt;
    const QByteArray head = f.peek(64);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) {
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
    return render::DataConfig::readFile(data, error);
}

} // namespace rendertool

QString OrlindeRenderHelp() {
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
        "  Without --data, REPORT.data.json beside the report is used when it exists. Tables\n"
        "  that no source serves get generated sample rows, chosen from the field names.\n"
        "  --sample-rows N       rows per sample table (default 10)\n"
        "  --allow-path DIR      let the data configuration read files in DIR too (repeatable);\n"
        "                        by itself it reads only files in its own folder, links resolved\n"
        "  --allow-host HOST     send the PostgreSQL password of PGPASSWORD or ~/.pgpass to HOST\n"
        "                        (HOST or HOST:PORT; repeatable) besides the approved servers in\n"
        "                        your settings; other servers never get it\n"
        "  --statement-timeout S time limit of one database query in seconds (default from your\n"
        "                        settings, else 60; 0: none)\n"
        "  --seed S              seed of the sample values (default 1)\n"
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
        "What the engine cannot do it reports as a warning (an unknown function or field, script\n"
        "code, which is not run, an object it does not draw); the object prints with its\n"
        "expression left visible.\n"
        "\n"
        "Exit status: 0 rendered without warnings; 1 rendered with warnings; 2 usage error;\n"
        "3 nothing rendered (a report, data or job file that cannot be read, an output that\n"
        "cannot be written). With --jobs or --split-by: the worst of the outputs.\n");
}

int RunOrlindeRender(const QStringList& Arguments, const TOrlindeRenderIo& Io) {
    Options o;
    auto usage = [&](const QString& message) {
        Io.Err(QStringLiteral("orlinde-render: %1\nTry 'orlinde-render --help'.\n").arg(message).toUtf8());
        return kRenderExitUsage;
    };
    auto fail = [&](const QString& message) {
        Io.Err(QStringLiteral("orlinde-render: %1\n").arg(message).toUtf8());
        return kRenderExitNothing;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        QString a = Arguments.at(i);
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
            Io.Out(OrlindeRenderHelp().toUtf8());
            return kRenderExitClean;
        }
        if (a == u"--warnings-json") {
            o.warningsJson = true;
            continue;
        }
        if (a.startsWith(u"--password") && !a.startsWith(u"--password-file"))
            return usage(
                QStringLiteral("passwords are not taken from the command line; use --password-file"));
        QString value;
        bool hasValue = false;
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
                                           "--jobs",
                                           "--workers",
                                           "--name",
                                           "--split-by",
                                           "--shard"};
        if (!withValue.contains(a)) return usage(QStringLiteral("unknown option %1").arg(a));
        if (!hasValue) {
            if (i + 1 >= Arguments.size()) return usage(QStringLiteral("%1 needs a value").arg(a));
            value = Arguments.at(++i);
        }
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
        else if (a == u"--allow-path")
            o.allowPaths << value;
        else if (a == u"--allow-host")
            o.allowHosts << value;
        else if (a == u"--statement-timeout") {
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
            ok = ok && o.timeLimitSeconds >= 0 && o.timeLimitSeconds <= 10'000'000;
        } else if (a == u"--memory-limit") {
            o.memoryLimitMiB = value.toLongLong(&ok);
            ok = ok && o.memoryLimitMiB >= 0 && o.memoryLimitMiB <= (qint64(1) << 40);
        }
        if (!ok) return usage(QStringLiteral("%1: '%2' is not a valid value").arg(a, value));
    }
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
    if (o.format.isEmpty()) o.format = o.output.endsWith(u".png", Qt::CaseInsensitive) ? "png" : "pdf";
    if (o.format != u"pdf" && o.format != u"png")
        return usage(QStringLiteral("--format must be pdf or png, not %1").arg(o.format));

    // Nothing is written over what this run reads.
    if (sameFile(o.output, o.report))
        return usage(QStringLiteral("the output %1 is the report itself; choose another file").arg(o.output));

    std::optional<QString> filePassword;
    if (!o.passwordFile.isNull()) {
        QString error;
        filePassword = ReadPasswordFile(o.passwordFile, &error);
        if (!filePassword) return usage(error);
    }

    // The report.
    QStringList loadErrors;
    TfrxReport report;
    {
        TReportHookScope hooks([&](TfrxReport&, const QStringList& errors) { loadErrors << errors; },
                               [&](TfrxReport&) -> std::optional<QString> {
                                   if (filePassword) return filePassword;
                                   return Io.AskPassword ? Io.AskPassword(o.report) : std::nullopt;
                               });
        bool loaded = false;
        try {
            loaded = report.LoadFromFile(o.report, true);
        } catch (const Exception& e) {
            loadErrors << e.Message();
        }
        if (!loaded || !loadErrors.isEmpty()) {
            if (loadErrors.isEmpty()) loadErrors << QStringLiteral("cannot read %1").arg(o.report);
            return fail(QStringLiteral("%1: %2").arg(o.report, loadErrors.join(QStringLiteral("; "))));
        }
    }

    // The data.
    const QList<render::TableSchema> tables = render::reportTables(report);
    QString dataPath = o.data;
    if (dataPath.isEmpty() && QFileInfo::exists(render::DataConfig::pathForReport(o.report)))
        dataPath = render::DataConfig::pathForReport(o.report);
    if (!dataPath.isEmpty() && sameFile(o.output, dataPath))
        return usage(
            QStringLiteral("the output %1 is the data file %2; choose another file").arg(o.output, dataPath));
    render::DataConfig config;
    if (!dataPath.isEmpty()) {
        QString error;
        std::optional<render::DataConfig> c = rendertool::configFor(dataPath, &error);
        if (!c) return fail(error);
        config = *c;
    }
    // The configuration is the report's; what it may reach is the user's to say.
    const QStringList named = config.trust.allowedPaths;
    config.trust = render::DataTrust::fromUserSettings(o.report);
    config.trust.allowedPaths << named << o.allowPaths;
    config.trust.allowedHosts << o.allowHosts;
    if (o.statementTimeout >= 0) config.trust.statementTimeoutSeconds = o.statementTimeout;
    if (o.sampleRows >= 0) config.sampleRows = o.sampleRows;
    if (o.seed >= 0) config.seed = static_cast<quint64>(o.seed);
    QString dataError;
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(config, tables, &dataError);
    if (!data) return fail(dataError);

    // The run.
    render::RenderOptions options;
    options.timeLimitMs = o.timeLimitSeconds * 1000;
    options.memoryLimitBytes = o.memoryLimitMiB << 20;
    if (Io.Progress)
        options.progress = [&](int page, int total) {
            Io.Progress(page, total);
            return true;
        };
    render::ReportEngine engine(report, *data, options);
    bool ok = false;
    QString error;
    QStringList saveWarnings;
    if (o.format == u"pdf") {
        // The whole document first; the old file is replaced only when it is complete.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        render::PdfSink sink(&pdf);
        ok = engine.run(sink);
        if (ok) {
            try {
                saveWarnings = AtomicFile::write(o.output, pdf.data());
            } catch (const Exception& e) {
                ok = false;
                error = e.Message();
            }
        }
    } else {
        render::PngSink sink(o.output, o.dpi);
        ok = engine.run(sink);
        saveWarnings = sink.saveWarnings();
    }
    if (Io.Progress) Io.Progress(0, 0);
    if (!ok && error.isEmpty()) error = engine.errorString();

    for (const render::RenderWarning& w : engine.warnings().list()) {
        if (o.warningsJson)
            Io.Out(w.toJson() + '\n');
        else
            Io.Err(QStringLiteral("orlinde-render: warning: %1\n").arg(w.toString()).toUtf8());
    }
    for (const QString& w : saveWarnings)
        Io.Err(QStringLiteral("orlinde-render: warning: %1\n").arg(w).toUtf8());
    if (!ok) return fail(QStringLiteral("%1 was not rendered: %2").arg(o.report, error));
    return engine.warnings().isEmpty() ? kRenderExitClean : kRenderExitWarnings;
}

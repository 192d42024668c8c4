#pragma once

#include "render/tool/OrlindeRenderTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

// Running orlinde-render's command in the test process, and reading back what it wrote.
namespace rendertool {

struct ToolRun {
    int status = -1;
    QByteArray out, err;

    // The JSON Lines results of a batch, by "job" (and "part").
    std::map<std::pair<int, int>, QJsonObject> results() const {
        std::map<std::pair<int, int>, QJsonObject> r;
        for (const QByteArray& line : out.split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const auto key = std::make_pair(o.value("job").toInt(), o.value("part").toInt());
            EXPECT_EQ(r.count(key), 0u) << "reported twice: " << line.toStdString();
            r[key] = o;
        }
        return r;
    }
};

// The command with these arguments; a password it asks for is not given.
inline ToolRun runTool(const QStringList& args) {
    ToolRun r;
    rendertool::RenderToolIo io;
    io.out = [&](const QByteArray& b) { r.out += b; };
    io.err = [&](const QByteArray& b) { r.err += b; };
    io.askPassword = [](const QString&) { return std::nullopt; };
    r.status = runOrlindeRender(args, io);
    return r;
}

// Writes a file, making its folder first.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class PdfTextOrder { Layout, Reading };

// The text of a PDF as poppler extracts it (pages end with a form feed); nothing when
// pdftotext is not installed.
inline std::optional<QString> pdfText(const QString& pdf, PdfTextOrder order = PdfTextOrder::Layout) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return std::nullopt;
    QStringList args{pdf, QStringLiteral("-")};
    if (order == PdfTextOrder::Layout) args.prepend(QStringLiteral("-layout"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, page by page.
inline std::optional<QStringList> pdfPages(const QString& pdf) {
    const std::optional<QString> text = pdfText(pdf);
    if (!text) return std::nullopt;
    QStringList pages = text->split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

} // namespace rendertool

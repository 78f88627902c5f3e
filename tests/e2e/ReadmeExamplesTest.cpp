// SPDX-License-Identifier: GPL-3.0-or-later
// The README's Alpaca client examples, run as written with curl against the
// program on a new settings file (a relative focuser): only the port is the
// test's own.

#include "e2e/RealTime.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 20000;     // the program's start, real time
constexpr int kExamplesMs = 30000;  // the link (about 4 s) and the calls

// The shell block that follows the line starting with intro.
QString shellBlockAfter(const QString& readme, const QString& intro) {
    const qsizetype at = readme.indexOf(intro);
    if (at < 0) return {};
    const qsizetype open = readme.indexOf("```sh\n", at);
    const qsizetype close = readme.indexOf("\n```", open + 6);
    if (open < 0 || close < 0) return {};
    return readme.mid(open + 6, close - open - 6);
}

TEST(ReadmeExamples, TheAlpacaCallsWorkOnANewSettingsFile) {
    if (QStandardPaths::findExecutable("curl").isEmpty())
        GTEST_SKIP() << "no curl on PATH (scripts/install-deps.sh installs it)";
    QFile file(DRAVO_SOURCE_DIR "/README.md");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString block = shellBlockAfter(QString::fromUtf8(file.readAll()), "The calls below work as written");
    ASSERT_TRUE(block.contains("127.0.0.1:11111")) << block.toStdString();

    QTemporaryDir dir;
    QProcess driver;
    QString output;
    const int port = startHeadlessDriver(driver, dir.filePath("settings.ini"), {"--quiet-start"}, output, kStartMs);
    ASSERT_NE(port, 0) << output.toStdString();
    block.replace("127.0.0.1:11111", "127.0.0.1:" + QString::number(port));

    QProcess shell;
    shell.start("bash", {"-euo", "pipefail", "-c", block});
    ASSERT_TRUE(shell.waitForFinished(kExamplesMs)) << "the examples did not end";
    const QString answers = QString::fromUtf8(shell.readAllStandardOutput());
    EXPECT_EQ(shell.exitCode(), 0) << answers.toStdString() << shell.readAllStandardError().toStdString();
    const QRegularExpression errorNumber("\"ErrorNumber\":(\\d+)");
    int calls = 0;
    for (auto match = errorNumber.globalMatch(answers); match.hasNext(); ++calls)
        EXPECT_EQ(match.next().captured(1), "0") << answers.toStdString();
    EXPECT_EQ(calls, block.count("curl -s ") - 1) << answers.toStdString();  // the wait loop's calls print nothing
    EXPECT_TRUE(answers.contains("\"Value\":false")) << "absolute: " << answers.toStdString();

    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kStartMs));
}

}  // namespace

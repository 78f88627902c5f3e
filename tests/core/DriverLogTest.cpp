// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DriverLog.h"
#include "driver/Focuser.h"
#include "platform/LogFile.h"
#include "support/TestDriver.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

struct Line {
    qint64 ms;  // after the test clock's origin
    QString text;
};

// A run whose log goes to its file under a state folder of its own.
class RunLog : public ::testing::Test {
protected:
    RunLog() {
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        file.emplace(LogFile::folder() + "/varno-dravo.log");
        d.logOutput = [this](const QString& line) { file->write(line); };
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Position", "0");
    }
    ~RunLog() override { qunsetenv("XDG_STATE_HOME"); }

    // The file's lines, each with its stamp; a line without one fails the test.
    std::vector<Line> lines() {
        static const QRegularExpression stamped("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) (.*)$");
        QFile read(file->path());
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        std::vector<Line> result;
        for (const QString& line : QString::fromUtf8(read.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = stamped.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            const QDateTime at = QDateTime::fromString(m.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
            result.push_back({at.toMSecsSinceEpoch() - TestDriver::logClockOrigin(), m.captured(2)});
        }
        return result;
    }
    static QStringList texts(const std::vector<Line>& lines) {
        QStringList t;
        for (const Line& l : lines) t << l.text;
        return t;
    }

    QTemporaryDir state;
    std::optional<LogFile> file;
    TestDriver d;
};

// The lines in order: each expected one is found after the one before.
void expectInOrder(const QStringList& texts, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& line : expected) {
        const qsizetype at = texts.indexOf(line, from);
        ASSERT_GE(at, 0) << "missing, or out of order: " << line.toStdString() << "\n"
                         << texts.join(u'\n').toStdString();
        from = at + 1;
    }
}

TEST_F(RunLog, ALinkAndAMoveAreWrittenWithEveryExchangeStampedToTheMillisecond) {
    d.log.setVerbose(true);
    d.start();
    Focuser client(d.ctx);
    const qint64 linkStart = d.runtime.nowMs();
    client.setLink(true);
    const qint64 linked = d.runtime.nowMs();
    client.Move(100);
    for (int i = 0; i < 100 && (d.s.g_lPosition != 100 || d.moves.underWay()); ++i) d.run(100);
    ASSERT_EQ(d.s.g_lPosition, 100);

    const std::vector<Line> log = lines();
    const QStringList t = texts(log);
    expectInOrder(t, {"message: VARNO DRAVO entered Main", "message: VARNO DRAVO Done open",
                      "traffic: Link: False -> True", "serial opened COM2 on simulated controller", "serial > #",
                      "serial > \\x06", "serial < S", "serial > :RQ0", "serial < +000000", "serial > :CP+000000#",
                      "traffic: Link: False -> True (done)", "traffic: Move: 100", "serial > :F10100#", "serial > :RP",
                      "serial < +000100"});
    EXPECT_TRUE(std::is_sorted(log.begin(), log.end(), [](const Line& a, const Line& b) { return a.ms < b.ms; }));
    const auto stampOf = [&](const QString& text) { return log[size_t(t.indexOf(text))].ms; };
    EXPECT_EQ(stampOf("traffic: Link: False -> True"), linkStart);
    EXPECT_EQ(stampOf("traffic: Link: False -> True (done)"), linked);
    EXPECT_GT(linked - linkStart, 2000) << "the settle wait is in the stamps";
}

TEST_F(RunLog, WithoutVerboseOnlyTheMessagesAreWritten) {
    d.start();
    d.simPort.setAvailable(false);
    d.connect();
    const QStringList t = texts(lines());
    EXPECT_EQ(t.last(), "error: Could not open VARNO DRAVO serial on Comm Port = 2");
    for (const QString& line : t)
        EXPECT_TRUE(line.startsWith("message: ") || line.startsWith("error: ")) << line.toStdString();
}

// Under a systemd unit standard error is the journal: it gets every line
// once, those it already has (a headless run's message lines) aside.
TEST(DriverLog, TheJournalGetsWhatStandardErrorDoesNotHaveAlready) {
    for (const bool messagesOnStderr : {false, true}) {
        VirtualRuntime runtime;
        QStringList file, journal;
        DriverLog log(runtime, {.file = [&](const QString& line) { file << line.mid(24); },
                                .journal = [&](const QString& line) { journal << line.mid(24); },
                                .clockMs = [] { return qint64(0); },
                                .messagesOnStderr = [&] { return messagesOnStderr; }});
        log.setVerbose(true);
        runtime.messageBox("Could not open", MessageKind::Error);
        log.serial("> :RP#");
        log.note("varno-dravo: Alpaca server on http://127.0.0.1:11111/");
        EXPECT_EQ(file, QStringList({"error: Could not open", "serial > :RP#",
                                     "varno-dravo: Alpaca server on http://127.0.0.1:11111/"}));
        EXPECT_EQ(journal, messagesOnStderr ? QStringList{"serial > :RP#"}
                                            : QStringList({"error: Could not open", "serial > :RP#"}));
    }
}

}  // namespace

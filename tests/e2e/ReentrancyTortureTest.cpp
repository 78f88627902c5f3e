// SPDX-License-Identifier: GPL-3.0-or-later
// A re-entrancy torture: six Alpaca clients, each on a connection of its
// own, call the program at random while the controller answers late, two
// people use the hand box page beside them (they press and hold buttons
// with the page's heartbeat, open Setup and answer or leave it, and go in
// every way a page goes: closed, cut without a close, silent with a button
// held; then they come back), and a SIGTERM lands somewhere in the middle
// of it. The program must end in time and cleanly, answer well every
// request it answers, keep every page open until the page goes, and leave
// a readable settings file behind.
//
// The simulator is started here and mapped to the driver's port, rather
// than with --simulate: only its standard input makes it late at will. It
// answers on time until a client has linked (a link through replies a
// second late takes longer than a whole round), then between 1 and 2.5 s
// late, the lateness changing every second or so. Past 2 s the driver's
// receive timeout runs out, so exchanges also fail now and then. In some
// rounds the controller is slow from the start, and the SIGTERM meets a
// link still under way.
//
// DRAVO_TORTURE_SEED sets the first round's seed (one is drawn otherwise),
// DRAVO_TORTURE_ROUNDS the number of rounds (otherwise as many as start
// within the time budget). Each round prints its seed. A seed repeats the
// choices and the moments drawn, not the program's timing: it runs on real
// time.

#include "e2e/PageSocket.h"
#include "e2e/RealTime.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kClients = 6;
constexpr int kPageClients = 2;
constexpr int kBeatMs = 150;     // a page's heartbeat while it holds a button, as the page's script
constexpr int kHoldMinMs = 200;  // how long a page holds a button
constexpr int kHoldMaxMs = 2000;
constexpr int kSilentMinMs = 600;  // a page fallen silent with a button held, before it goes
constexpr int kSilentMaxMs = 1500;
constexpr int kPageAwayMaxMs = 1000;  // a page's pause before it comes back
constexpr int kSimulatorStartMs = 5000;
constexpr int kStartMs = 30000;      // the program's start-up, slower under the sanitizers
constexpr int kQuickLinkMs = 12000;  // on-time replies until a client has linked, at most this long
constexpr int kLateMinMs = 1000;
constexpr int kLateMaxMs = 2500;
constexpr int kLateChangeMinMs = 500;  // how long one lateness lasts
constexpr int kLateChangeMaxMs = 2000;
constexpr int kSigtermMinMs = 2000;  // after the controller turned slow
constexpr int kSigtermMaxMs = 8000;
constexpr int kExitMs = 15000;        // from the SIGTERM to the program's end
constexpr int kQuitMs = 3000;         // the simulator's own end
constexpr int kStacksMs = 10000;      // gdb's look at a program that did not end
constexpr int kGraceMs = 10000;       // then how long it may still take, for the report
constexpr int kPauseMaxMs = 200;      // a client's pause between two requests
constexpr int kHeadMaxBytes = 16384;  // an answer's status line and headers
constexpr int kBudgetMs = 20000;      // no round starts later than this into the test
constexpr int kMaxRounds = 3;
constexpr int kMaxStep = 36000;
constexpr int kShownProblems = 20;

const QStringList kSanitizerMarks = {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer",
                                     "ERROR: UndefinedBehaviorSanitizer"};

// What an answer must look like.
enum class Expect {
    Alpaca,      // 200, a JSON body with ErrorNumber and the client's transaction number
    Management,  // the same, and a Value
    Html,        // 200, a whole HTML page
    Refusal,     // 400, 403 or 404 with a plain reason
};

struct Call {
    QByteArray method;
    QByteArray target;  // path and query
    QByteArray form;    // the body of PUT and POST
    Expect expect;
    QString name;  // in reports: "PUT move"
    quint32 transaction = 0;
    QByteArray host{};  // another Host header than the server's own
    QByteArray origin{};
};

struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// What the clients of one round saw.
struct Round {
    quint16 port = 0;
    bool linked = false;      // a client was told it is connected
    bool terminated = false;  // the SIGTERM went out
    QStringList problems;
    int sent = 0;
    int answered = 0;
    int cutByExit = 0;               // sent, and the program ended before answering
    QMap<QString, int> pageActions;  // "hold ContOut" -> how many
    qint64 slowestMs = 0;
    QString slowestCall;
    QMap<QString, int> outcomes;  // "PUT move: 0x407" -> how many
};

QString hex(int number) {
    return "0x" + QString::number(number, 16);
}

QString unescaped(QString text) {
    text.replace("&quot;", "\"").replace("&#39;", "'").replace("&lt;", "<").replace("&gt;", ">");
    return text.replace("&amp;", "&");
}

// One field of the setup page's form, as a browser would post it.
struct FormField {
    enum class Kind { Text, Hidden, Check, Choice };
    Kind kind;
    QString name;
    QString value;    // empty for an unticked box
    int choices = 0;  // options of a list
};

QMap<QString, QString> attributesOf(const QString& tag) {
    static const QRegularExpression attribute("(\\w+)(?:=\"([^\"]*)\")?");
    QMap<QString, QString> found;
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.insert(m.captured(1), unescaped(m.captured(2)));
    }
    return found;
}

// The fields a browser would send: disabled ones are left out, as is a
// list with nothing selected (the page shows no value for it).
std::vector<FormField> formFields(const QString& page) {
    std::vector<FormField> fields;
    const qsizetype begin = page.indexOf("<form");
    const qsizetype end = page.indexOf("</form>");
    if (begin < 0 || end < begin) return fields;
    const QString form = page.mid(begin, end - begin);
    static const QRegularExpression control("<input\\b([^>]*)>|<select\\b([^>]*)>(.*?)</select>",
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression option("<option value=\"([^\"]*)\"( selected)?>");
    for (auto it = control.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool isSelect = m.hasCaptured(2);
        const QMap<QString, QString> a = attributesOf(isSelect ? m.captured(2) : m.captured(1));
        if (a.contains("disabled") || !a.contains("name")) continue;
        FormField field{FormField::Kind::Text, a.value("name"), {}, 0};
        if (isSelect) {
            field.kind = FormField::Kind::Choice;
            for (auto o = option.globalMatch(m.captured(3)); o.hasNext();) {
                const QRegularExpressionMatch chosen = o.next();
                ++field.choices;
                if (!chosen.captured(2).isEmpty()) field.value = unescaped(chosen.captured(1));
            }
            if (field.value.isEmpty()) continue;
        } else if (a.value("type") == "checkbox") {
            field.kind = FormField::Kind::Check;
            if (a.contains("checked")) field.value = a.value("value");
        } else {
            field.kind = a.value("type") == "hidden" ? FormField::Kind::Hidden : FormField::Kind::Text;
            field.value = a.value("value");
        }
        fields.push_back(field);
    }
    return fields;
}

QByteArray encoded(const std::vector<FormField>& fields) {
    QByteArray body;
    for (const FormField& f : fields) {
        if (f.kind == FormField::Kind::Check && f.value.isEmpty()) continue;
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(f.name) + '=' + QUrl::toPercentEncoding(f.value);
    }
    return body;
}

// One Alpaca client on a keep-alive connection of its own, one request at
// a time, choosing its next one at random when the last is answered.
class Client : public QObject {
public:
    Client(int id, Round& round, quint32 seed) : id_(id), round_(round), random_(seed) {
        // Queued: a socket can report from inside connectToHost or write.
        const auto check = [this] {
            QMetaObject::invokeMethod(
                this, [this] { lost(); }, Qt::QueuedConnection);
        };
        connect(&socket_, &QTcpSocket::connected, this, [this] { write(); });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&socket_, &QTcpSocket::disconnected, this, check);
        connect(&socket_, &QTcpSocket::errorOccurred, this, check);
    }

    void start() {
        later([this] { next(); });
    }
    // The request waiting for its answer, if any.
    QString pending() const { return call_ && written_ ? call_->name : QString(); }
    void stop() {
        stopped_ = true;
        socket_.abort();
    }

private:
    int draw(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    bool chance(int percent) { return draw(1, 100) <= percent; }

    void later(std::function<void()> work) {
        QTimer::singleShot(draw(0, kPauseMaxMs), this, [this, work = std::move(work)] {
            if (!stopped_) work();
        });
    }

    void problem(const QString& text) { round_.problems << QString("client %1: %2").arg(id_).arg(text); }

    QByteArray ids(quint32 transaction) const {
        return "ClientID=" + QByteArray::number(id_) + "&ClientTransactionID=" + QByteArray::number(transaction);
    }

    Call get(const QByteArray& member) {
        const quint32 t = ++transactions_;
        return {"GET", "/api/v1/focuser/0/" + member + "?" + ids(t), {}, Expect::Alpaca, "GET " + member, t};
    }

    Call put(const QByteArray& member, const QByteArray& form = {}) {
        const quint32 t = ++transactions_;
        return {"PUT",
                "/api/v1/focuser/0/" + member,
                form + (form.isEmpty() ? "" : "&") + ids(t),
                Expect::Alpaca,
                "PUT " + member,
                t};
    }

    Call management(const QByteArray& member) {
        const quint32 t = ++transactions_;
        return {"GET", "/management/" + member + "?" + ids(t), {}, Expect::Management, "GET " + member, t};
    }

    Call setupPage() { return {"GET", kSetupPath, {}, Expect::Html, "GET setup"}; }

    // The form as the page showed it, now and then with one field changed
    // (to a wrong value once in a while: the page names it and applies
    // the rest), now and then with Reset Position instead of OK.
    Call setupPost() {
        std::vector<FormField> fields = form_;
        std::vector<size_t> changeable;
        for (size_t i = 0; i < fields.size(); ++i)
            // A port or device of its own would take the link off the simulator.
            if (fields[i].kind != FormField::Kind::Hidden && fields[i].name != "gPort" && fields[i].name != "gDevice")
                changeable.push_back(i);
        QString changed = "as shown";
        if (!changeable.empty() && chance(50)) {
            FormField& f = fields[changeable[size_t(draw(0, int(changeable.size()) - 1))]];
            changed = f.name;
            if (f.kind == FormField::Kind::Check) {
                f.value = f.value.isEmpty() ? "1" : "";
            } else if (f.kind == FormField::Kind::Choice) {
                f.value = QString::number((f.value.toInt() + 1) % std::max(1, f.choices));
            } else if (chance(20)) {
                f.value = "x" + f.value;
            } else {
                bool whole = false;
                const int number = f.value.toInt(&whole);
                bool real = false;
                const double value = f.value.toDouble(&real);
                if (whole)
                    f.value = QString::number(std::max(0, number + draw(-5, 5)));
                else if (real)
                    f.value = QString::number(value + draw(-5, 5) / 10.0, 'f', 2);
            }
        }
        QByteArray body = encoded(fields);
        body += QByteArray(body.isEmpty() ? "" : "&") + (chance(10) ? "cmdResetPos=1" : "cmdOK=1");
        return {"POST", kSetupPath, body, Expect::Html, "POST setup (" + changed + ")"};
    }

    // Requests the server must turn away, each with a plain reason.
    Call refused() {
        const quint32 t = ++transactions_;
        switch (draw(0, 6)) {
        case 0: return {"PUT", "/api/v1/focuser/0/move", "Position=abc&" + ids(t), Expect::Refusal, "PUT move abc"};
        case 1: return {"GET", "/api/v1/focuser/0/nosuchmember?" + ids(t), {}, Expect::Refusal, "GET nosuchmember"};
        case 2: return {"GET", "/api/v1/focuser/1/position?" + ids(t), {}, Expect::Refusal, "GET focuser 1"};
        case 3: return {"GET", "/nosuchpage", {}, Expect::Refusal, "GET nosuchpage"};
        case 4: return {"PUT", "/management/apiversions", ids(t), Expect::Refusal, "PUT apiversions"};
        case 5:
            return {"GET",
                    "/api/v1/focuser/0/position?" + ids(t),
                    {},
                    Expect::Refusal,
                    "GET position for another host",
                    t,
                    "intruder.example"};
        default: {
            Call post = form_.empty() ? Call{"POST", kSetupPath, "cmdOK=1", Expect::Refusal, {}} : setupPost();
            post.expect = Expect::Refusal;
            post.name = "POST setup from another site";
            post.origin = "http://intruder.example";
            return post;
        }
        }
    }

    Call choose() {
        static const QByteArrayList reads{"position",  "ismoving",    "temperature",
                                          "connected", "devicestate", "connecting"};
        static const QByteArrayList managed{"apiversions", "v1/description", "v1/configureddevices"};
        // Weights, in the order of the cases below.
        static const std::vector<int> weights{4, 1, 2, 1, 3, 2, 2, 8, 2, 2, 4, 1};
        switch (std::discrete_distribution<int>(weights.begin(), weights.end())(random_)) {
        case 0: return put("connected", "Connected=True");
        case 1: return put("connected", "Connected=False");
        case 2: return put("connect");
        case 3: return put("disconnect");
        case 4: return put("move", "Position=" + QByteArray::number(draw(0, kMaxStep)));
        case 5: return put("halt");
        case 6: return put("tempcomp", chance(50) ? "TempComp=True" : "TempComp=False");
        case 7: return get(reads[draw(0, int(reads.size()) - 1)]);
        case 8: return put("action", "Action=do_tempcomp&Parameters=");
        case 9: return management(managed[draw(0, int(managed.size()) - 1)]);
        case 10: return form_.empty() || chance(30) ? setupPage() : setupPost();
        default: return refused();
        }
    }

    // A connection still closing is replaced once it has closed (lost).
    void next() {
        call_ = choose();
        written_ = false;
        ++round_.sent;
        clock_.start();
        if (socket_.state() == QAbstractSocket::ConnectedState)
            write();
        else if (socket_.state() == QAbstractSocket::UnconnectedState)
            open();
    }

    void open() {
        open_ = true;
        socket_.connectToHost(QHostAddress::LocalHost, round_.port);
    }

    void write() {
        if (!call_ || written_) return;
        written_ = true;
        const QByteArray host = call_->host.isEmpty() ? "127.0.0.1:" + QByteArray::number(round_.port) : call_->host;
        QByteArray request = call_->method + ' ' + call_->target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (!call_->origin.isEmpty()) request += "Origin: " + call_->origin + "\r\n";
        if (call_->method != "GET")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       QByteArray::number(call_->form.size()) + "\r\n";
        socket_.write(request + "\r\n" + call_->form);
    }

    void read() {
        buffer_ += socket_.readAll();
        if (!call_) {
            if (!buffer_.isEmpty()) problem("bytes nobody asked for: " + QString::fromUtf8(buffer_.left(200)));
            buffer_.clear();
            return;
        }
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer_.size() > kHeadMaxBytes) malformed("no end of the headers");
            return;
        }
        const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
        static const QRegularExpression statusLine("^HTTP/1\\.[01] (\\d{3})(?: [^\\r]*)?\\r?$");
        const QRegularExpressionMatch status = statusLine.match(QString::fromLatin1(lines.first()));
        if (!status.hasMatch()) return malformed("status line " + QString::fromLatin1(lines.first()));
        std::optional<qsizetype> length;
        QByteArray contentType;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) return malformed("header line " + QString::fromLatin1(line));
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            bool ok = false;
            if (name == "content-length") {
                const qsizetype n = value.toLongLong(&ok);
                if (!ok || n < 0 || (length && *length != n)) return malformed("Content-Length " + value);
                length = n;
            }
            if (name == "content-type") contentType = value;
        }
        if (!length) return malformed("no Content-Length");
        if (buffer_.size() < headEnd + 4 + *length) return;
        const HttpAnswer answer{status.captured(1).toInt(), contentType, buffer_.mid(headEnd + 4, *length)};
        buffer_.remove(0, headEnd + 4 + *length);
        const Call done = *call_;
        call_.reset();
        ++round_.answered;
        if (clock_.elapsed() > round_.slowestMs) {
            round_.slowestMs = clock_.elapsed();
            round_.slowestCall = done.name;
        }
        judge(done, answer);
        if (!buffer_.isEmpty()) {
            problem(done.name + ": bytes beyond its answer: " + QString::fromUtf8(buffer_.left(200)));
            buffer_.clear();
        }
        later([this] { next(); });
    }

    void malformed(const QString& what) {
        problem(call_->name + ": malformed answer, " + what + ": " + QString::fromUtf8(buffer_.left(300)));
        call_.reset();
        buffer_.clear();
        socket_.abort();
        later([this] { next(); });
    }

    void judge(const Call& call, const HttpAnswer& answer) {
        const QString said = QString("HTTP %1 %2").arg(answer.status).arg(QString::fromUtf8(answer.body.left(300)));
        if (call.expect == Expect::Refusal) {
            if (answer.status != 400 && answer.status != 403 && answer.status != 404)
                return problem(call.name + ": not refused: " + said);
            if (!answer.contentType.startsWith("text/plain") || answer.body.trimmed().isEmpty())
                return problem(call.name + ": a refusal without a plain reason: " + said);
            ++round_.outcomes[call.name + ": " + QString::number(answer.status)];
            return;
        }
        if (answer.status != 200) return problem(call.name + ": " + said);
        if (call.expect == Expect::Html) {
            if (!answer.contentType.startsWith("text/html") || !answer.body.contains("</html>"))
                return problem(call.name + ": not a whole page: " + said);
            const std::vector<FormField> fields = formFields(QString::fromUtf8(answer.body));
            if (fields.empty()) return problem(call.name + ": a setup page without its form: " + said);
            form_ = fields;
            ++round_.outcomes[call.name.startsWith("POST") ? QString("POST setup") : call.name];
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
        if (!answer.contentType.startsWith("application/json") || !document.isObject())
            return problem(call.name + ": no JSON object (" + error.errorString() + "): " + said);
        const QJsonObject json = document.object();
        if (!json["ErrorNumber"].isDouble()) return problem(call.name + ": no ErrorNumber: " + said);
        if (!json["ErrorMessage"].isString()) return problem(call.name + ": no ErrorMessage: " + said);
        if (json["ClientTransactionID"].toInteger(-1) != call.transaction)
            return problem(QString("%1: the answer to transaction %2 came back: %3")
                               .arg(call.name)
                               .arg(call.transaction)
                               .arg(said));
        const int number = json["ErrorNumber"].toInt();
        if (call.expect == Expect::Management && (number != 0 || !json.contains("Value")))
            return problem(call.name + ": no value: " + said);
        if (call.method == "GET" && number == 0 && !json.contains("Value"))
            return problem(call.name + ": no Value: " + said);
        if ((call.name == "GET connected" && json["Value"] == true) ||
            (call.form.startsWith("Connected=True") && number == 0))
            round_.linked = true;
        ++round_.outcomes[call.name + ": " + hex(number)];
    }

    // The connection ended, or never came about. Every answer and every
    // malformed one has already drawn the next request; only a request
    // left without its answer draws one here.
    void lost() {
        if (!open_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
        open_ = false;
        buffer_.clear();
        if (stopped_ || !call_) return;
        if (socket_.error() == QAbstractSocket::ConnectionRefusedError) {
            // The program is gone; before the SIGTERM it must not be.
            if (round_.terminated)
                ++round_.cutByExit;
            else
                problem(call_->name + ": connection refused before the SIGTERM");
            call_.reset();
            stopped_ = true;
            return;
        }
        if (!written_) return open();
        if (round_.terminated)
            ++round_.cutByExit;
        else
            problem(call_->name + ": the connection ended before the answer: " + socket_.errorString());
        call_.reset();
        later([this] { next(); });
    }

    static inline const QByteArray kSetupPath = QByteArrayLiteral("/setup/v1/focuser/0/setup");

    const int id_;
    Round& round_;
    std::mt19937 random_;
    QTcpSocket socket_;
    bool open_ = false;
    bool written_ = false;
    bool stopped_ = false;
    quint32 transactions_ = 0;
    std::optional<Call> call_;
    QElapsedTimer clock_;
    QByteArray buffer_;
    std::vector<FormField> form_;
};

// A person on the hand box page, on a WebSocket of its own, choosing what
// to do next at random once the last thing is done. Every message the
// program sends must be a JSON object with a type, and nothing but the
// program's end closes the page's socket.
class PageClient : public QObject {
public:
    PageClient(int id, Round& round, quint32 seed, quint16 socketPort)
        : id_(id), round_(round), random_(seed), socketPort_(socketPort) {
        connect(&socket_, &QWebSocket::connected, this, [this] { later([this] { act(); }); });
        connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) { read(text); });
        // Queued: a socket can report from inside open or abort.
        connect(&socket_, &QWebSocket::disconnected, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { lost(); }, Qt::QueuedConnection);
        });
        beat_.setInterval(kBeatMs);
        connect(&beat_, &QTimer::timeout, this, [this] { send({{"type", "beat"}}); });
    }

    void start() {
        later([this] { open(); });
    }
    void stop() {
        stopped_ = true;
        beat_.stop();
        socket_.abort();
    }

private:
    int draw(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    void later(std::function<void()> work, int ms = -1) {
        QTimer::singleShot(ms < 0 ? draw(0, kPauseMaxMs) : ms, this, [this, work = std::move(work)] {
            if (!stopped_) work();
        });
    }
    void problem(const QString& text) { round_.problems << QString("page %1: %2").arg(id_).arg(text); }
    void did(const QString& action) { ++round_.pageActions[action]; }

    void open() {
        leaving_ = false;
        setupShown_ = false;
        QNetworkRequest request(QUrl("ws://127.0.0.1:" + QString::number(socketPort_) + "/"));
        request.setRawHeader("Origin", "http://127.0.0.1:" + QByteArray::number(round_.port));
        socket_.open(request);
        did("open");
    }

    void send(const QJsonObject& message) {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void input(const char* type, const QString& form, const QString& control) {
        send({{"type", type}, {"form", form}, {"control", control}});
    }

    void read(const QString& text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        const QString type = document.object().value("type").toString();
        if (!document.isObject() || type.isEmpty())
            return problem("a message that is no typed object: " + text.left(200));
        const auto names = [&] {
            QStringList found;
            const QJsonObject m = document.object();
            if (type == "form") found << m["form"].toObject()["name"].toString();
            for (const QJsonValue& f : m["forms"].toArray()) found << f.toObject()["name"].toString();
            return found;
        };
        if (type == "forms") setupShown_ = names().contains("frmSetup");
        if (type == "form" && names().contains("frmSetup")) setupShown_ = true;
        if (type == "gone" && document.object()["form"] == "frmSetup") setupShown_ = false;
    }

    void act() {
        if (socket_.state() != QAbstractSocket::ConnectedState) return;
        static const QStringList buttons{"ContOut", "ContIN", "cmdOut", "cmdIn"};
        switch (draw(0, 6)) {
        case 0:
        case 1: {
            const QString button = buttons[draw(0, int(buttons.size()) - 1)];
            did("hold " + button);
            input("press", "frmHandBoxT", button);
            beat_.start();
            later(
                [this, button] {
                    beat_.stop();
                    input("release", "frmHandBoxT", button);
                    later([this] { act(); });
                },
                draw(kHoldMinMs, kHoldMaxMs));
            return;
        }
        case 2: {
            did("fall silent holding ContOut");
            input("press", "frmHandBoxT", "ContOut");
            beat_.start();
            later(
                [this] {
                    beat_.stop();
                    later([this] { leave(true); }, draw(kSilentMinMs, kSilentMaxMs));
                },
                draw(kHoldMinMs, kHoldMaxMs));
            return;
        }
        case 3:
            did("Setup");
            input("click", "frmHandBoxT", "cmdSetup");
            later(
                [this] {
                    if (setupShown_ && draw(0, 1) == 0) {
                        did("Setup cancelled");
                        input("click", "frmSetup", "cmdCancel");
                        return later([this] { act(); });
                    }
                    leave(draw(0, 1) == 0);
                },
                draw(kHoldMinMs, kHoldMaxMs));
            return;
        case 4: return leave(true);
        case 5: return leave(false);
        default:
            did("hidden");
            send({{"type", "hidden"}});
            later([this] { act(); });
        }
    }

    // Cut without a close (a phone off the network, a tab killed), or closed.
    void leave(bool cut) {
        did(cut ? "cut" : "closed");
        leaving_ = true;
        beat_.stop();
        if (cut)
            socket_.abort();
        else
            socket_.close();
    }

    void lost() {
        if (stopped_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
        beat_.stop();
        if (round_.terminated) return;
        if (!leaving_)
            return problem("the page's socket closed before the SIGTERM: " + socket_.errorString() + " " +
                           socket_.closeReason());
        later([this] { open(); }, draw(0, kPageAwayMaxMs));
    }

    const int id_;
    Round& round_;
    std::mt19937 random_;
    const quint16 socketPort_;
    QWebSocket socket_;
    QTimer beat_;
    bool stopped_ = false;
    bool leaving_ = false;
    bool setupShown_ = false;
};

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The stored Position of the driver's own section, before any subkey.
std::optional<qint64> storedPosition(const QString& settings) {
    for (const QString& line : settings.split('\n')) {
        if (line.startsWith('[')) break;
        if (!line.startsWith("Position=")) continue;
        bool ok = false;
        const qint64 position = line.mid(9).trimmed().toLongLong(&ok);
        return ok ? std::optional(position) : std::nullopt;
    }
    return std::nullopt;
}

// A sanitizer's report, from its first line on, or empty.
QString sanitizerReport(const QString& output) {
    qsizetype first = -1;
    for (const QString& mark : kSanitizerMarks) {
        const qsizetype at = output.indexOf(mark);
        if (at >= 0 && (first < 0 || at < first)) first = at;
    }
    if (first < 0) return {};
    const qsizetype lineStart = output.lastIndexOf('\n', first) + 1;
    return output.mid(lineStart, 12000);
}

// The threads' stacks of a program that does not end, when gdb is at hand.
QString stacksOf(qint64 pid) {
    const QString gdb = QStandardPaths::findExecutable("gdb");
    if (gdb.isEmpty()) return "(no gdb on PATH, no stacks)";
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, {"-p", QString::number(pid), "-batch", "-nx", "-ex", "thread apply all bt 40"});
    if (!debugger.waitForFinished(kStacksMs)) debugger.kill();
    debugger.waitForFinished(kQuitMs);
    return QString::fromLocal8Bit(debugger.readAll());
}

quint32 firstSeed() {
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("DRAVO_TORTURE_SEED").toUInt(&ok);
    return ok ? seed : std::random_device{}();
}

int roundsAsked() {
    return qEnvironmentVariableIntValue("DRAVO_TORTURE_ROUNDS");
}

void report(const char* format, auto... values) {
    std::printf(format, values...);
    std::fflush(stdout);
}

void tortureRound(quint32 seed) {
    std::mt19937 random(seed);
    const auto draw = [&random](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const bool plain = draw(0, 1) == 1;
    const bool slowFromStart = draw(1, 4) == 1;
    const int startPosition = draw(0, kMaxStep);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcess simulator;
    simulator.setStandardErrorFile(dir.filePath("simulator-stderr.txt"));
    simulator.start(binDir() + "/sim/varno-dravo-sim",
                    {"--model", plain ? "plain" : "dravo2", "--position", QString::number(startPosition)});
    ASSERT_TRUE(waitFor([&] { return simulator.canReadLine() || simulator.state() == QProcess::NotRunning; },
                        kSimulatorStartMs));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith("/dev/"))
        << device.toStdString() << fileText(dir.filePath("simulator-stderr.txt")).toStdString();
    const auto endSimulator = qScopeGuard([&] {
        simulator.write("quit\n");
        if (!simulator.waitForFinished(kQuitMs)) simulator.kill();
        simulator.waitForFinished(kQuitMs);
    });

    const QString settings = dir.filePath("settings.ini");
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\nCOM PortF=2\nPosition=" + QByteArray::number(startPosition) +
                   "\n\n[Ports]\nCOM2=" + device.toLocal8Bit() + "\n");
    }
    QProcess driver;
    driver.setStandardOutputFile(QProcess::nullDevice());
    driver.setStandardErrorFile(dir.filePath("stderr.txt"));
    startDriver(driver, {"--headless", "--settings", settings, "--alpaca-port", "0"});
    const auto killDriver = qScopeGuard([&] {
        if (driver.state() == QProcess::NotRunning) return;
        driver.kill();
        driver.waitForFinished(kQuitMs);
    });
    const auto output = [&] { return fileText(dir.filePath("stderr.txt")); };
    static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
    QRegularExpressionMatch served;
    waitFor(
        [&] {
            served = serving.match(output());
            return served.hasMatch() || driver.state() == QProcess::NotRunning;
        },
        kStartMs);
    ASSERT_TRUE(served.hasMatch()) << output().toStdString();

    Round round;
    round.port = quint16(served.captured(1).toUInt());
    const quint16 socketPort = pageSocketPort(round.port, kStartMs);
    ASSERT_NE(socketPort, 0) << "the program serves no hand box page\n" << output().toStdString();
    std::vector<std::unique_ptr<Client>> clients;
    for (int id = 1; id <= kClients; ++id) clients.push_back(std::make_unique<Client>(id, round, random()));
    std::vector<std::unique_ptr<PageClient>> pages;
    for (int id = 1; id <= kPageClients; ++id)
        pages.push_back(std::make_unique<PageClient>(id, round, random(), socketPort));
    for (auto& client : clients) client->start();
    for (auto& page : pages) page->start();
    const auto running = [&] { return driver.state() != QProcess::NotRunning; };

    QElapsedTimer clock;
    clock.start();
    if (!slowFromStart) waitFor([&] { return round.linked || !running(); }, kQuickLinkMs);
    const qint64 slowAt = clock.elapsed();
    const bool linkedBeforeSlow = round.linked;
    // The lateness changes on its own timer, drawn from its own numbers.
    QTimer lateness;
    lateness.setSingleShot(true);
    std::mt19937 lateRandom(random());
    int changes = 0;
    QObject::connect(&lateness, &QTimer::timeout, [&] {
        simulator.write("late " +
                        QByteArray::number(std::uniform_int_distribution(kLateMinMs, kLateMaxMs)(lateRandom)) + "\n");
        ++changes;
        lateness.start(std::uniform_int_distribution(kLateChangeMinMs, kLateChangeMaxMs)(lateRandom));
    });
    lateness.start(0);

    const int sigtermAfter = draw(kSigtermMinMs, kSigtermMaxMs);
    waitFor([&] { return !running(); }, sigtermAfter);
    const bool ranUntilSigterm = running();
    const qint64 sigtermAt = clock.elapsed();
    QStringList inFlight;
    if (ranUntilSigterm) {
        ::kill(pid_t(driver.processId()), SIGTERM);
        round.terminated = true;
        for (const auto& client : clients)
            if (!client->pending().isEmpty()) inFlight << client->pending();
    }
    const bool ended = waitFor([&] { return !running(); }, kExitMs);
    const qint64 exitMs = clock.elapsed() - sigtermAt;
    for (auto& client : clients) client->stop();
    for (auto& page : pages) page->stop();
    // A program that did not end in time: where it stands, and whether it
    // ends at all once its clients are gone.
    QString stacks;
    QString afterBound;
    if (!ended) {
        stacks = stacksOf(driver.processId());
        if (waitFor([&] { return !running(); }, kGraceMs)) {
            afterBound =
                QString("with its clients gone it ended %1 ms after the SIGTERM").arg(clock.elapsed() - sigtermAt);
        } else {
            afterBound = QString("with its clients gone it still ran %1 ms after the SIGTERM, and was killed")
                             .arg(clock.elapsed() - sigtermAt);
            driver.kill();
            driver.waitForFinished(kQuitMs);
        }
    }
    lateness.stop();
    const QString said = output();
    // What the program said after its start-up, where the trouble shows.
    const QString afterStart = said.mid(said.indexOf(served.captured(0)));

    report("  %s, %s, slow %s; %d lateness changes; %s; SIGTERM at %lld ms, %s after %lld ms\n",
           plain ? "plain" : "dravo2", linkedBeforeSlow ? "linked" : "not linked",
           slowFromStart ? "from the start" : qPrintable(QString("at %1 ms").arg(slowAt)), changes,
           round.linked ? "a client was linked" : "no client was linked", qlonglong(sigtermAt),
           ended ? "ended" : "still running", qlonglong(exitMs));
    if (!ended) report("  %s\n", qPrintable(afterBound));
    report("  in flight at the SIGTERM: %s\n", qPrintable(inFlight.join(", ")));
    report("  %d requests, %d answered, %d cut by the exit, slowest %lld ms (%s)\n", round.sent, round.answered,
           round.cutByExit, qlonglong(round.slowestMs), qPrintable(round.slowestCall));
    QStringList outcomes;
    for (auto it = round.outcomes.cbegin(); it != round.outcomes.cend(); ++it)
        outcomes << QString("%1 x%2").arg(it.key()).arg(it.value());
    report("  answers: %s\n", qPrintable(outcomes.join("; ")));
    QStringList actions;
    for (auto it = round.pageActions.cbegin(); it != round.pageActions.cend(); ++it)
        actions << QString("%1 x%2").arg(it.key()).arg(it.value());
    report("  pages: %s\n", qPrintable(actions.join("; ")));

    const std::string tail = afterStart.right(6000).toStdString();
    EXPECT_TRUE(ranUntilSigterm) << "the program ended before the SIGTERM\n" << tail;
    EXPECT_TRUE(ended) << "still running " << kExitMs << " ms after the SIGTERM; " << afterBound.toStdString() << "\n"
                       << tail << "\nwhere it stood:\n"
                       << stacks.toStdString();
    if (driver.exitStatus() == QProcess::CrashExit && afterBound.endsWith("killed")) {
        // Killed here: its exit says nothing more.
    } else if (driver.exitStatus() == QProcess::CrashExit) {
        ADD_FAILURE() << "the program was ended by signal " << driver.exitCode() << "\n" << tail;
    } else {
        EXPECT_EQ(driver.exitCode(), 0) << tail;
    }
    const QString sanitizer = sanitizerReport(said);
    EXPECT_TRUE(sanitizer.isEmpty()) << sanitizer.toStdString();
    const QString simulatorReport = sanitizerReport(fileText(dir.filePath("simulator-stderr.txt")));
    EXPECT_TRUE(simulatorReport.isEmpty()) << "in the simulator:\n" << simulatorReport.toStdString();
    EXPECT_TRUE(round.problems.isEmpty()) << round.problems.size() << " bad answers, the first of them:\n"
                                          << round.problems.mid(0, kShownProblems).join('\n').toStdString();
    EXPECT_GT(round.answered, 0) << "no request was answered";

    QFile stored(settings);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "the settings file cannot be read";
    const QByteArray bytes = stored.readAll();
    EXPECT_FALSE(bytes.contains('\0'));
    const QString text = QString::fromUtf8(bytes);
    const std::optional<qint64> position = storedPosition(text);
    EXPECT_TRUE(position.has_value()) << "no Position in the settings file:\n" << text.toStdString();
}

TEST(ReentrancyTorture, ClientsOfASlowControllerThenSigterm) {
    const quint32 first = firstSeed();
    const int asked = roundsAsked();
    QElapsedTimer budget;
    budget.start();
    for (int i = 0;; ++i) {
        if (asked > 0 ? i >= asked : (i > 0 && (i >= kMaxRounds || budget.elapsed() > kBudgetMs))) break;
        const quint32 seed = first + quint32(i);
        report("torture round %d, seed %u (again: DRAVO_TORTURE_SEED=%u DRAVO_TORTURE_ROUNDS=1)\n", i + 1, seed, seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        tortureRound(seed);
        if (HasFailure()) break;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SecondStart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kAnswerMs = 2000;  // a driver in its start-up answers once its event loop runs
const QByteArray kRequest = "bring forward\n";
const QByteArray kBroughtForward = "brought forward\n";
const QByteArray kNoWindow = "no window\n";

}  // namespace

QString secondStartSocket(const QString& lockFile) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    const QByteArray id = QCryptographicHash::hash(lockFile.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1/varno-dravo-%2-%3.socket").arg(folder).arg(::getuid()).arg(QString::fromLatin1(id));
}

bool bringRunningDriverForward(const QString& lockFile) {
    QLocalSocket socket;
    socket.connectToServer(secondStartSocket(lockFile));
    if (!socket.waitForConnected(kAnswerMs)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    return socket.readLine() == kBroughtForward;
}

SecondStartListener::SecondStartListener(const QString& lockFile, std::function<bool()> bringForward)
    : server_(new QLocalServer(this)), bringForward_(std::move(bringForward)) {
    const QString name = secondStartSocket(lockFile);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        failure_ = name + ": " + server_->errorString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SecondStartListener::answer);
}

SecondStartListener::~SecondStartListener() {
    server_->close();
}

// One line in, one line out; a connection that says something else is
// closed unanswered.
void SecondStartListener::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kRequest.size()) socket->disconnectFromServer();
                return;
            }
            if (socket->readLine() == kRequest) socket->write(bringForward_() ? kBroughtForward : kNoWindow);
            socket->disconnectFromServer();
        });
    }
}

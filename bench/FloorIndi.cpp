// SPDX-License-Identifier: GPL-3.0-or-later
// floor-indi, the floor of an INDI round trip: a QCoreApplication on the
// driver's event loop with the driver's 10 ms timer, reading its standard
// input as the driver reads it (a socket notifier, non-blocking reads), and
// answering every getProperties with one definition of ABS_FOCUS_POSITION
// as the driver writes it. Ends when its input ends.

#include "bench/FloorLoop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kRequest = "<getProperties";
const QByteArray kDefinition =
    "<defNumberVector device=\"VARNO DRAVO\" name=\"ABS_FOCUS_POSITION\" label=\"Absolute Position\" "
    "group=\"Main Control\" state=\"Ok\" perm=\"rw\" timeout=\"60\" timestamp=\"2024-01-01T00:00:00\">\n"
    "    <defNumber name=\"FOCUS_ABSOLUTE_POSITION\" label=\"Steps\" format=\"%.0f\" min=\"0\" "
    "max=\"60000\" step=\"10\">0</defNumber>\n"
    "</defNumberVector>\n";

// Writes a definition for each request that has fully arrived.
void answer(QByteArray& unread) {
    qsizetype at;
    while ((at = unread.indexOf(kRequest)) >= 0 && unread.indexOf('>', at) >= 0) {
        unread.remove(0, unread.indexOf('>', at) + 1);
        for (qsizetype done = 0; done < kDefinition.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, kDefinition.constData() + done, size_t(kDefinition.size() - done));
            if (n > 0)
                done += n;
            else if (errno != EINTR)
                return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    useTheDriversEventLoop();
    QCoreApplication app(argc, argv);
    const TenMsTimer tick;
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray unread;
    QObject::connect(&input, &QSocketNotifier::activated, [&unread] {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                unread.append(chunk, n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                QCoreApplication::quit();
                return;
            } else if (errno != EINTR) {
                break;
            }
        }
        answer(unread);
    });
    return QCoreApplication::exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/StdioChannel.h"

#include <QSocketNotifier>

#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace indi {

StdioChannel::StdioChannel(int input, int output, std::function<void(const QByteArray&)> onReceived,
                           std::function<void()> onClosed)
    : input_(input), output_(output), onReceived_(std::move(onReceived)), onClosed_(std::move(onClosed)) {}

StdioChannel::~StdioChannel() = default;

void StdioChannel::start() {
    if (notifier_ || !inputOpen_) return;
    // Read until nothing is left, without ever waiting for more.
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(input_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
}

void StdioChannel::readAvailable() {
    QByteArray bytes;
    while (inputOpen_) {
        char chunk[kReadChunk];
        const ssize_t count = ::read(input_, chunk, sizeof chunk);
        if (count > 0) {
            bytes.append(chunk, count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        endInput();
    }
    // A request handled here may run the event loop, which may read again.
    if (!bytes.isEmpty()) onReceived_(bytes);
    if (!inputOpen_ && onClosed_) std::exchange(onClosed_, nullptr)();
}

void StdioChannel::endInput() {
    inputOpen_ = false;
    if (notifier_) notifier_->setEnabled(false);
}

// The output blocks until indiserver has taken it all.
void StdioChannel::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (outputOpen_ && done < bytes.size()) {
        const ssize_t count = ::write(output_, bytes.constData() + done, size_t(bytes.size() - done));
        if (count > 0) {
            done += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The same socket as the input, made non-blocking with it.
            ::usleep(1000);
        } else {
            outputOpen_ = false;
        }
    }
}

}  // namespace indi

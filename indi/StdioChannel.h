// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace indi {

// The INDI stream on a pair of file descriptors, as indiserver gives a
// driver: its input read as it arrives on Qt's event loop, never blocking,
// its output written whole. When the input ends, onClosed runs once; what
// was read before it is handled and answered first. Once a write fails,
// nothing more is written: the reader has gone.
class StdioChannel : public QObject {
public:
    // The most read from the input at one time, bytes.
    static constexpr int kReadChunk = 16 * 1024;

    StdioChannel(int input, int output, std::function<void(const QByteArray&)> onReceived,
                 std::function<void()> onClosed);
    ~StdioChannel() override;

    // Starts reading; bytes that arrived before wait until then.
    void start();
    void write(const QByteArray& bytes);

private:
    void readAvailable();
    void endInput();

    int input_;
    int output_;
    std::function<void(const QByteArray&)> onReceived_;
    std::function<void()> onClosed_;
    QSocketNotifier* notifier_ = nullptr;
    bool inputOpen_ = true;
    bool outputOpen_ = true;
};

}  // namespace indi

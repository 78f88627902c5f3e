#pragma once

#include "core/Trace.h"

#include <QString>

#include <functional>

namespace indi {

// The driver's traces as whole lines, each handed on once it is complete:
// what an INDI client sees as [DEBUG] messages.
class DebugLines : public TraceSink {
public:
    explicit DebugLines(std::function<void(const QString& line)> send) : send_(std::move(send)) {}
    void trace(TraceFilter filter, TracePiece piece, const QString& text) override;

private:
    void flush();

    std::function<void(const QString& line)> send_;
    QString line_;
};

}  // namespace indi

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Trace.h"
#include "support/TestDriver.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

QStringList logged;

void keepTrafficLines(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QLatin1String(context.category) == QLatin1String("varno.traffic")) logged << text;
}

// A headless driver has no traffic window: its traces reach the log once
// the category is switched on, each line whole.
TEST(Trace, GoesToItsLoggingCategoryOnlyWhenSwitchedOn) {
    TestDriver d;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepTrafficLines);
    TrafficLine(d.ctx, TraceFilter::MoveHalt, "Move: 100");
    QLoggingCategory::setFilterRules("varno.traffic.debug=true");
    TrafficStart(d.ctx, TraceFilter::OtherCalls, "Link: False -> True");
    TrafficEnd(d.ctx, TraceFilter::OtherCalls, " (done)");
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, (QStringList{"Link: False -> True (done)"}));
}

}  // namespace

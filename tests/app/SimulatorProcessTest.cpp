// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimulatorProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string startFailure(const QString& program, const QStringList& arguments) {
    SimulatorProcess simulator;
    try {
        simulator.start(arguments, program);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "started";
}

TEST(SimulatorProcess, AProgramThatCannotRunOrNamesNoDeviceIsAClearError) {
    EXPECT_EQ(startFailure("/nonexistent/varno-dravo-sim", {}),
              "the simulator could not be started: No such file or directory");
    EXPECT_EQ(startFailure("sh", {"-c", "exit 0"}), "the simulator did not say which device it serves");
}

// The device line is read however it arrives, and the driver's end sends
// "quit" and waits for the child.
TEST(SimulatorProcess, NamesItsDeviceAndIsToldToQuitAtTheEnd) {
    const QTemporaryDir dir;
    const QString told = dir.filePath("told");
    {
        SimulatorProcess simulator;
        simulator.launch({"-c", "printf '/dev/pts/'; sleep 0.1; echo 99; read line; echo \"$line\" > \"$0\"", told},
                         "sh");
        EXPECT_EQ(simulator.device(), "/dev/pts/99");
        EXPECT_EQ(simulator.device(), "/dev/pts/99");
    }
    QFile file(told);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "quit\n");
}

}  // namespace

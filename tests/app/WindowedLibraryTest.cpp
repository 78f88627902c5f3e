// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowedLibrary.h"

#include <gtest/gtest.h>

namespace {

// The package's private library folder under the program's own prefix
// first, then beside the program; nothing from the current folder.
TEST(WindowedLibrary, LookedForUnderTheProgramsOwnPrefixThenBesideIt) {
    for (const QString prefix : {"/usr", "/opt/varno"}) {
        const QStringList places = windowedLibraryPlaces(prefix + "/bin");
        ASSERT_EQ(places.size(), 2);
        EXPECT_TRUE(places[0].startsWith(prefix + "/lib/")) << places[0].toStdString();
        EXPECT_TRUE(places[0].endsWith("/varno-dravo/varno-dravo-windows.so")) << places[0].toStdString();
        EXPECT_FALSE(places[0].contains("..")) << places[0].toStdString();
        EXPECT_EQ(places[1], prefix + "/bin/varno-dravo-windows.so");
    }
}

}  // namespace

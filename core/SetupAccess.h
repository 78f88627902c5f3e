#pragma once

#include <QString>

// The setup dialog as the client objects reach it: declared here, below
// them, and provided by the program that owns the windows.
class SetupAccess {
public:
    virtual ~SetupAccess() = default;
    // Runs the client's setup flow on the desktop and returns when the
    // dialog has closed; false, doing nothing, when there is no desktop.
    virtual bool runClientSetup() = 0;
};

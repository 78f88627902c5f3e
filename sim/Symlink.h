// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace sim {

// A symlink that lives as long as this object: created in place of any
// symlink already at the path, and removed again at the end unless
// something else has replaced it meanwhile.
class Symlink {
public:
    // Throws std::runtime_error when the link cannot be made, or when the
    // path holds something other than a symlink.
    Symlink(const QString& path, const QString& target);
    ~Symlink();
    Symlink(const Symlink&) = delete;
    Symlink& operator=(const Symlink&) = delete;

private:
    QByteArray path_;
    QByteArray target_;
};

}  // namespace sim

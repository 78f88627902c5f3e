// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestHome.h"

#include <QTemporaryDir>

namespace {

constexpr const char* kHomeProperty = "testHome";

// A child of the process, so the folder goes only once the process object
// has ended the program.
class HomeFolder : public QObject {
public:
    explicit HomeFolder(QObject* process) : QObject(process) {}
    QTemporaryDir dir;
};

}  // namespace

QProcessEnvironment environmentWithHome(const QString& home, QProcessEnvironment base) {
    base.insert("HOME", home);
    base.insert("XDG_CONFIG_HOME", home + "/config");
    base.insert("XDG_STATE_HOME", home + "/state");
    base.insert("XDG_CACHE_HOME", home + "/cache");
    base.insert("XDG_DATA_HOME", home + "/data");
    return base;
}

QString startInTestHome(QProcess& process, const QString& program, const QStringList& arguments,
                        QProcessEnvironment base) {
    const QString home = (new HomeFolder(&process))->dir.path();
    process.setProperty(kHomeProperty, home);
    process.setProcessEnvironment(environmentWithHome(home, std::move(base)));
    process.start(program, arguments);
    return home;
}

QString testHome(const QProcess& process) {
    return process.property(kHomeProperty).toString();
}

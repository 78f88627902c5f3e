// The floor of an idle driver: a bare Qt program doing the least the same
// job needs, a 10 ms timer on a QCoreApplication. Runs until terminated.

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    return QCoreApplication::exec();
}

#include "platform/QtRuntime.h"

#include <utility>

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kFallbackTwipsPerPixel = 15;  // 96 DPI
// Marks the QTimer that drives a ui::Timer among the timer's children.
constexpr char kDriverName[] = "QtRuntime timer";

// The QTimer runs at the model's interval whether the model is on or off:
// the poll loop switches its timer off and on in every tick, and a timeout
// fires the model only while it is on.
void follow(QTimer& driver, const ui::Timer& model) {
    const int interval = std::max(1, model.interval());
    if (!driver.isActive() || driver.interval() != interval) driver.start(interval);
}

// Brought up with the keyboard focus, so Return answers it, even above a
// hand box that stays on top.
int runBox(QMessageBox& box) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}

// One line on standard error for a box nobody can see.
void printMessage(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    std::fprintf(stderr, "message: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace

QtRuntime::QtRuntime(bool headless) : headless_(headless) {
    clock_.start();
}

bool QtRuntime::headless() const {
    if (headless_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

void QtRuntime::sleepMs(int ms) {
    if (ms > 0) QThread::msleep(ulong(ms));
}

void QtRuntime::processEvents() {
    QCoreApplication::processEvents();
}

void QtRuntime::processEventsWhileWaiting() {
    holdingPosted_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    holdingPosted_ = false;
    for (auto& work : std::exchange(heldPosted_, {})) post(std::move(work));
}

void QtRuntime::messageBox(const QString& text) {
    if (onMessage) onMessage(text);
    if (headless()) return printMessage(text);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VARNO DRAVO"), text, QMessageBox::Ok);
    runBox(box);
}

void QtRuntime::warningBox(const QString& title, const QString& text) {
    if (onMessage) onMessage(text);
    if (headless()) return printMessage(text);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    runBox(box);
}

bool QtRuntime::confirmBox(const QString& text) {
    if (onMessage) onMessage(text);
    if (headless()) {
        printMessage(text);
        return true;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("VARNO DRAVO"), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    return runBox(box) == QMessageBox::Ok;
}

void QtRuntime::showModal(ui::Form& form) {
    QPointer<ui::Form> shown(&form);
    QEventLoop loop;
    QObject::connect(&form, &ui::Form::changed, &loop, [&loop, shown] {
        if (!shown->visible()) loop.quit();
    });
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.setVisible(true);
    if (onModal) onModal(form, true);
    if (shown && shown->visible()) loop.exec();
    if (shown && onModal) onModal(*shown, false);
}

void QtRuntime::attachTimer(ui::Timer& timer) {
    detachTimer(timer);
    // A child of the model, so it goes when the model goes.
    auto* driver = new QTimer(&timer);
    driver->setObjectName(kDriverName);
    QObject::connect(driver, &QTimer::timeout, &timer, &ui::Timer::fire);
    QObject::connect(&timer, &ui::Control::changed, driver,
                     [driver, &timer] { follow(*driver, timer); });
    follow(*driver, timer);
}

void QtRuntime::detachTimer(ui::Timer& timer) {
    for (QTimer* driver : timer.findChildren<QTimer*>(kDriverName, Qt::FindDirectChildrenOnly))
        delete driver;
}

void QtRuntime::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, work = std::move(work)]() mutable {
            if (holdingPosted_)
                heldPosted_.push_back(std::move(work));
            else
                work();
        },
        Qt::QueuedConnection);
}

double QtRuntime::twipsPerPixel() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kFallbackTwipsPerPixel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInch() <= 0) return kFallbackTwipsPerPixel;
    return kTwipsPerInch / screen->logicalDotsPerInch();
}

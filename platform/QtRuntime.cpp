// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtRuntime.h"

#include <utility>

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <poll.h>
#include <sys/ioctl.h>

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kFallbackTwipsPerPixel = 15;  // 96 DPI
// Marks the QTimer that drives a ui::Timer among the timer's children.
constexpr char kDriverName[] = "QtRuntime timer";
// How long a wait leaves out a client descriptor whose input it cannot
// serve, milliseconds, and after how many passes in a row that left input
// on it.
constexpr int kUnreadPauseMs = 1;
constexpr int kUnreadPasses = 4;

// The QTimer runs at the model's interval whether the model is on or off:
// the poll loop switches its timer off and on in every tick, and a timeout
// fires the model only while it is on.
void follow(QTimer& driver, const ui::Timer& model) {
    const int interval = std::max(1, model.interval());
    if (!driver.isActive() || driver.interval() != interval) driver.start(interval);
}

// What a wait watches: the descriptor that ends it first, then the
// clients' but those paused. The vectors are kept from wait to wait: the
// once-a-second reading alone waits a dozen times.
void watch(std::vector<pollfd>& fds, std::vector<int>& clients, const Runtime::ClientInput& clientInput, int wakeOn,
           const std::vector<int>& paused) {
    clients.clear();
    if (clientInput) clientInput(clients);
    fds.clear();
    fds.push_back({wakeOn, POLLIN, 0});
    for (int fd : clients)
        if (std::find(paused.begin(), paused.end(), fd) == paused.end()) fds.push_back({fd, POLLIN, 0});
}

bool hasInput(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Readable with nothing to read: the other end has hung up.
bool inputEnded(int fd) {
    int pending = 0;
    return ::ioctl(fd, FIONREAD, &pending) == 0 && pending == 0;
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

QtRuntime::QtRuntime(WindowSystem* display) : display_(display) {
    clock_.start();
}

bool QtRuntime::headless() const {
    if (!display_) return true;
    const QString platform = display_->platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

void QtRuntime::setBoxesGoToClients(bool on) {
    boxesGoToClients_ = on;
}

bool QtRuntime::showsBoxes() const {
    return !boxesGoToClients_ && !headless();
}

void QtRuntime::processEvents() {
    QCoreApplication::processEvents();
}

// Serial characters do not wake the wait: only its own descriptor and the
// clients' do. Input still there after a pass is most often new: a client
// that sends its next request as soon as it has its answer, which the next
// pass serves at once. Input that Qt leaves unread (an input that ended, a
// full buffer) would wake every poll instead: a descriptor whose input has
// ended, or on which several passes in a row left input, is left out for a
// millisecond. A listener that pauses for want of descriptors leaves the
// client descriptors itself.
void QtRuntime::serveClients(int ms, const ClientInput& clientInput, int wakeOn) {
    QDeadlineTimer deadline(std::max(0, ms));
    ++holdingPosted_;
    std::vector<int> paused;
    QDeadlineTimer pauseEnds;
    // Descriptors with input after the last pass, and for how many passes in a row.
    std::vector<std::pair<int, int>> unread, unreadNow;
    // A wait inside a pass of another (never meant to happen) has vectors of its own.
    std::vector<pollfd> ownFds;
    std::vector<int> ownClients;
    std::vector<pollfd>& fds = holdingPosted_ == 1 ? watched_ : ownFds;
    std::vector<int>& clients = holdingPosted_ == 1 ? clientFds_ : ownClients;
    for (qint64 left = deadline.remainingTime(); left > 0; left = deadline.remainingTime()) {
        if (pauseEnds.hasExpired()) paused.clear();
        watch(fds, clients, clientInput, wakeOn, paused);
        const qint64 timeout = paused.empty() ? left : std::min(left, pauseEnds.remainingTime());
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), int(timeout));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0 || fds.front().revents != 0) break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        // The pass may have read wakeOn's input too (a serial port reads
        // what comes in on the event loop): its caller looks again.
        if (wakeOn >= 0) break;
        unreadNow.clear();
        for (auto p = fds.begin() + 1; p != fds.end(); ++p) {
            if (p->revents == 0 || !hasInput(p->fd)) continue;
            const auto before =
                std::find_if(unread.begin(), unread.end(), [&](const auto& u) { return u.first == p->fd; });
            const int passes = before == unread.end() ? 1 : before->second + 1;
            if (passes < kUnreadPasses && !inputEnded(p->fd)) {
                unreadNow.emplace_back(p->fd, passes);
                continue;
            }
            if (paused.empty()) pauseEnds.setRemainingTime(kUnreadPauseMs);
            paused.push_back(p->fd);
        }
        std::swap(unread, unreadNow);
    }
    if (--holdingPosted_ == 0)
        for (auto& work : std::exchange(heldPosted_, {})) post(std::move(work));
}

void QtRuntime::endModals() {
    if (display_) display_->endBoxes();
    // A dialog ends as Escape ends it: nobody said OK.
    for (const QPointer<ui::Form>& form : modalForms_)
        if (form && !form->pressEscape()) form->setVisible(false);
}

void QtRuntime::messageBox(const QString& text, MessageKind kind) {
    tellMessageListeners(text, kind);
    if (!showsBoxes()) return printMessage(text);
    display_->runBox(WindowSystem::Box::Message, QStringLiteral("VARNO DRAVO"), text);
}

void QtRuntime::warningBox(const QString& title, const QString& text) {
    tellMessageListeners(text, MessageKind::Warning);
    if (!showsBoxes()) return printMessage(text);
    display_->runBox(WindowSystem::Box::Warning, title, text);
}

bool QtRuntime::confirmBox(const QString& text) {
    tellMessageListeners(text, MessageKind::Info);
    if (!showsBoxes()) {
        printMessage(text);
        return true;
    }
    return display_->runBox(WindowSystem::Box::Question, QStringLiteral("VARNO DRAVO"), text);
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
    modalForms_.push_back(shown);
    if (shown && shown->visible()) loop.exec();
    std::erase(modalForms_, shown);
    if (shown && onModal) onModal(*shown, false);
}

void QtRuntime::attachTimer(ui::Timer& timer) {
    detachTimer(timer);
    // A child of the model, so it goes when the model goes.
    auto* driver = new QTimer(&timer);
    driver->setObjectName(kDriverName);
    QObject::connect(driver, &QTimer::timeout, &timer, &ui::Timer::fire);
    QObject::connect(&timer, &ui::Control::changed, driver, [driver, &timer] { follow(*driver, timer); });
    follow(*driver, timer);
}

void QtRuntime::detachTimer(ui::Timer& timer) {
    for (QTimer* driver : timer.findChildren<QTimer*>(kDriverName, Qt::FindDirectChildrenOnly)) delete driver;
}

int QtRuntime::startTimer(int intervalMs, std::function<void()> tick) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
    timer->start(std::max(1, intervalMs));
    timers_.emplace(nextTimer_, std::move(timer));
    return nextTimer_++;
}

// The timer may be the one whose tick runs now: it goes once that has returned.
void QtRuntime::stopTimer(int id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

void QtRuntime::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, work = std::move(work)]() mutable {
            if (holdingPosted_ > 0)
                heldPosted_.push_back(std::move(work));
            else
                work();
        },
        Qt::QueuedConnection);
}

double QtRuntime::twipsPerPixel() const {
    const double dpi = display_ ? display_->logicalDpi() : 0;
    return dpi > 0 ? kTwipsPerInch / dpi : kFallbackTwipsPerPixel;
}

ui::Place QtRuntime::screenArea() const {
    const QRect area = display_ ? display_->availableArea() : QRect();
    if (area.isEmpty()) return {};
    const double tpp = twipsPerPixel();
    return {int(area.x() * tpp), int(area.y() * tpp), int(area.width() * tpp), int(area.height() * tpp)};
}

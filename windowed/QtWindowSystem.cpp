// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowed/QtWindowSystem.h"

#include "gui/FormView.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>

QtWindowSystem::QtWindowSystem(std::unique_ptr<QApplication> owned, bool failed)
    : app_(std::move(owned)), failed_(failed) {}

QtWindowSystem::~QtWindowSystem() = default;

QString QtWindowSystem::platformName() const {
    return QGuiApplication::platformName();
}

void QtWindowSystem::show(ui::Form& form) {
    views_.show(form);
}

void QtWindowSystem::setModal(ui::Form& form, bool modal) {
    views_.setModal(form, modal);
}

bool QtWindowSystem::raise(ui::Form& form) {
    QWidget* view = views_.view(form);
    if (!view) return false;
    for (QWidget* window : {view, QApplication::activeModalWidget()}) {
        if (!window) continue;
        window->raise();
        window->activateWindow();
    }
    return true;
}

// Brought up with the keyboard focus, so Return answers it, even above a
// hand box that stays on top.
bool QtWindowSystem::runBox(Box kind, const QString& title, const QString& text) {
    const bool question = kind == Box::Question;
    const QMessageBox::Icon icon = question               ? QMessageBox::Question
                                   : kind == Box::Warning ? QMessageBox::Warning
                                                          : QMessageBox::NoIcon;
    QMessageBox box(icon, title, text, question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    if (question) box.setDefaultButton(QMessageBox::Cancel);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    openBoxes_.push_back(&box);
    const int answer = box.exec();
    std::erase(openBoxes_, &box);
    return answer == QMessageBox::Ok;
}

void QtWindowSystem::endBoxes() {
    for (const QPointer<QMessageBox>& box : openBoxes_)
        if (box) box->done(QMessageBox::Ok);
}

double QtWindowSystem::logicalDpi() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 0;
}

QRect QtWindowSystem::availableArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool QtWindowSystem::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

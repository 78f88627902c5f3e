// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Runtime.h"
#include "platform/Subscription.h"
#include "web/DriverStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class DriverContext;
namespace ui {
class Button;
class Control;
class Form;
}  // namespace ui

namespace web {

struct PageInput;

// The browser pages of the windows, apart from any socket: what each page
// is sent (the forms it draws, every change of them as it happens, the
// driver's message boxes as notices) and what becomes of what it sends
// (a person's input, through the gate, as the same model calls the
// desktop makes).
//
// A page that holds a button down (CIn, COut) lets go of it when its
// connection closes, when it goes hidden, or when it has not been heard
// from for kHeartbeatMs: a lost phone never runs the focuser into its end
// stop. Each page's hold of each button keeps that watch, whichever page
// pressed last; a press of a button another page holds ends that page's
// hold first. While it holds a button the page sends a heartbeat; while
// it holds none, nothing needs to be heard from it.
//
// With no desktop, a page's close of a window whose close ends more than
// the window (the hand box: the driver, its clients' links, a move) is a
// question to that page, and only its yes closes it: nothing is taken as
// answered by nobody.
//
// Messages are JSON objects with a "type". Out: "forms" (all shown),
// "form" (one, again), "control" (one control of a form), "gone" (a form
// no longer shown), "notice" (a message box), "refused" (input that was
// not taken, and why), "state" (the driver's status, at the start and at
// each change; see DriverStatus), "question" (its "id" and "text", answered
// yes or no). In: the inputs of PageInput, "beat", "hidden", "refresh" (all
// forms again; a read, never held), "answer" (a question's "id" and "yes",
// true or false), "stop" (the person's Stop: whatever moves stops, see
// device/PersonStop).
class PageHub : public QObject {
public:
    static constexpr int kHeartbeatMs = 500;  // silence after which a held button is let go
    static constexpr int kCheckMs = 50;       // how often held buttons' pages are looked at

    using Send = std::function<void(const QByteArray&)>;

    explicit PageHub(DriverContext& ctx);
    ~PageHub() override;
    PageHub(const PageHub&) = delete;
    PageHub& operator=(const PageHub&) = delete;

    // A form the pages draw while it is visible, until it is destroyed.
    void follow(ui::Form& form);
    // The followed form of that name, or null.
    ui::Form* form(const QString& name) const;

    // A page connected; it is sent the forms at once. Returns its number.
    int open(Send send);
    void receive(int page, const QByteArray& message);
    // The page's connection closed.
    void close(int page);
    int openPages() const { return int(pages_.size()); }
    // Reads the driver's status now, for the pages to hear of a change
    // during device work, where no timer runs.
    void checkStatus() { status_.check(); }
    // Whether the page holds a button down.
    bool holds(int page) const;
    // No desktop shows the windows (a headless driver): when the last page
    // goes, a dialog left open on it is cancelled, as Escape cancels it,
    // rather than wait for a person who has gone (so is one shown once its
    // page has gone); a page's close of the hand box is that page's question.
    void setPagesAreTheOnlyView(bool only) { pagesAreTheOnlyView_ = only; }

private:
    struct Page {
        Send send;
        qint64 heardMs = 0;
        // The buttons this page pressed and has not released.
        std::vector<QPointer<ui::Button>> held;
    };
    // A question asked of a page: the window whose close it asks about.
    struct Question {
        int page;
        QPointer<ui::Form> form;
    };

    void take(int page, const QJsonObject& message);
    void takeInput(int page, const PageInput& input);
    void noteHold(int page, const PageInput& input, ui::Form& form);
    void letGo(Page& page);
    void letGo(Page& page, ui::Button* button);
    void askBeforeClosing(int page, ui::Form& form);
    void takeAnswer(int page, const QJsonObject& message);
    void cancelDialogs();
    void checkHeartbeats();
    void watchHeartbeats(bool on);
    void formChanged(ui::Form* form);
    void controlChanged(ui::Form* form, ui::Control* control);
    void formGone(const QString& name);
    QByteArray allForms() const;
    void broadcast(const QJsonObject& message);
    void sendTo(int page, const QJsonObject& message);

    DriverContext& ctx_;
    std::vector<QPointer<ui::Form>> forms_;
    std::map<int, Page> pages_;
    int nextPage_ = 0;
    std::map<int, Question> questions_;
    int nextQuestion_ = 0;
    bool pagesAreTheOnlyView_ = false;
    int heartbeatTimer_ = -1;
    Subscription messageListener_;
    Subscription formListener_;
    // Read only while a page is open.
    StatusWatch status_;
};

}  // namespace web

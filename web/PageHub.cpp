// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageHub.h"

#include "core/DriverContext.h"
#include "device/Gate.h"
#include "device/PersonStop.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "web/FormState.h"
#include "web/PageInput.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace web {

namespace {

QString kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Error: return QStringLiteral("error");
    case MessageKind::Trail:
    case MessageKind::Info: break;
    }
    return QStringLiteral("info");
}

QByteArray encoded(const QJsonObject& message) {
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

}  // namespace

PageHub::PageHub(DriverContext& ctx)
    : ctx_(ctx), status_(ctx, [this](const DriverStatus& status) { broadcast(statusMessage(status)); }) {
    formListener_ = ctx_.addFormListener([this](ui::Form& form) { follow(form); });
    messageListener_ = ctx_.runtime.addMessageListener([this](const QString& text, MessageKind kind) {
        broadcast({{"type", "notice"}, {"text", text}, {"kind", kindName(kind)}});
    });
}

PageHub::~PageHub() {
    watchHeartbeats(false);
}

void PageHub::follow(ui::Form& form) {
    if (this->form(form.name()) == &form) return;
    forms_.emplace_back(&form);
    connect(&form, &ui::Form::changed, this, [this, f = &form] { formChanged(f); });
    connect(&form, &QObject::destroyed, this, [this, name = form.name()] { formGone(name); });
    for (ui::Control* control : form.controls())
        connect(control, &ui::Control::changed, this, [this, f = &form, control] { controlChanged(f, control); });
    formChanged(&form);
}

ui::Form* PageHub::form(const QString& name) const {
    for (const QPointer<ui::Form>& form : forms_)
        if (form && form->name() == name) return form;
    return nullptr;
}

int PageHub::open(Send send) {
    const int id = nextPage_++;
    pages_.emplace(id, Page{std::move(send), ctx_.runtime.nowMs(), {}});
    status_.setOn(true);
    pages_.at(id).send(allForms());
    sendTo(id, statusMessage(status_.status()));
    return id;
}

void PageHub::close(int page) {
    const auto it = pages_.find(page);
    if (it == pages_.end()) return;
    letGo(it->second);
    pages_.erase(it);
    std::erase_if(questions_, [page](const auto& asked) { return asked.second.page == page; });
    if (pages_.empty()) status_.setOn(false);
    if (pagesAreTheOnlyView_ && pages_.empty()) cancelDialogs();
}

bool PageHub::holds(int page) const {
    const auto it = pages_.find(page);
    if (it == pages_.end()) return false;
    return std::any_of(it->second.held.begin(), it->second.held.end(),
                       [](const QPointer<ui::Button>& button) { return !button.isNull(); });
}

void PageHub::cancelDialogs() {
    for (const QPointer<ui::Form>& form : forms_) {
        if (!form || !form->visible()) continue;
        ctx_.gate.admit(Gate::Access::Changes, [form] {
            if (form && form->visible()) form->pressEscape();
        });
    }
}

// Whatever comes in is a sign of life, before anything else is made of it.
void PageHub::receive(int page, const QByteArray& message) {
    const auto it = pages_.find(page);
    if (it == pages_.end()) return;
    it->second.heardMs = ctx_.runtime.nowMs();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (!document.isObject())
        return sendTo(page, {{"type", "refused"}, {"text", "not a JSON object: " + error.errorString()}});
    take(page, document.object());
}

void PageHub::take(int page, const QJsonObject& message) {
    const QString type = message.value("type").toString();
    if (type == QLatin1String("beat")) return;
    if (type == QLatin1String("hidden")) return letGo(pages_.at(page));
    if (type == QLatin1String("answer")) return takeAnswer(page, message);
    if (type == QLatin1String("stop")) return PersonStop(ctx_);
    if (type == QLatin1String("refresh")) {
        ctx_.gate.admit(Gate::Access::Reads, [this, page] {
            if (const auto it = pages_.find(page); it != pages_.end()) it->second.send(allForms());
        });
        return;
    }
    if (const std::optional<PageInput> input = parseInput(message)) return takeInput(page, *input);
    sendTo(page, {{"type", "refused"}, {"text", "unknown message type \"" + type + "\""}});
}

// Checked as it arrives and again when it runs: it may wait for device work,
// which can change the control meanwhile.
void PageHub::takeInput(int page, const PageInput& input) {
    ui::Form* target = form(input.form);
    QString why = !target || !target->visible() ? "no window " + input.form + " is shown" : refusal(*target, input);
    if (!why.isEmpty()) return sendTo(page, {{"type", "refused"}, {"text", why}});
    if (input.action == PageInput::Action::Close && pagesAreTheOnlyView_ && target->closeQuestion)
        return askBeforeClosing(page, *target);
    noteHold(page, input, *target);
    ctx_.gate.admit(Gate::Access::Changes, [target = QPointer<ui::Form>(target), input] {
        if (target && refusal(*target, input).isEmpty()) apply(*target, input);
    });
}

// A page's hold of a button lasts until that page lets go of it, or goes;
// a press of it from another page ends the other's hold first, so that
// the other's going never lets go of this press.
void PageHub::noteHold(int page, const PageInput& input, ui::Form& form) {
    // Only a button is pressed or released; any other input holds nothing.
    auto* button = dynamic_cast<ui::Button*>(form.control(input.control));
    if (input.action == PageInput::Action::Release) {
        std::erase(pages_.at(page).held, button);
    } else if (input.action == PageInput::Action::Press) {
        for (auto& [id, other] : pages_)
            if (id != page) letGo(other, button);
        std::vector<QPointer<ui::Button>>& held = pages_.at(page).held;
        if (std::find(held.begin(), held.end(), button) == held.end()) held.emplace_back(button);
    }
    watchHeartbeats(true);
}

void PageHub::letGo(Page& page) {
    for (const QPointer<ui::Button>& button : std::vector(page.held)) letGo(page, button);
}

void PageHub::letGo(Page& page, ui::Button* button) {
    const auto held = std::find(page.held.begin(), page.held.end(), button);
    if (held == page.held.end()) return;
    page.held.erase(held);
    ctx_.gate.admit(Gate::Access::Changes, [button = QPointer<ui::Button>(button)] {
        if (button) button->release();
    });
}

void PageHub::checkHeartbeats() {
    const qint64 now = ctx_.runtime.nowMs();
    for (auto& [id, page] : pages_)
        if (now - page.heardMs >= kHeartbeatMs) letGo(page);
    watchHeartbeats(false);
}

// Only while a page holds a button: idle pages cost nothing.
void PageHub::watchHeartbeats(bool on) {
    bool holding = false;
    for (const auto& [id, page] : pages_) holding = holding || holds(id);
    if (on && holding && heartbeatTimer_ < 0)
        heartbeatTimer_ = ctx_.runtime.startTimer(kCheckMs, [this] { checkHeartbeats(); });
    else if (!on && !holding && heartbeatTimer_ >= 0)
        ctx_.runtime.stopTimer(std::exchange(heartbeatTimer_, -1));
}

// Asked of the page that closed it, naming what the close ends.
void PageHub::askBeforeClosing(int page, ui::Form& form) {
    const int id = nextQuestion_++;
    questions_.emplace(id, Question{page, &form});
    sendTo(page, {{"type", "question"}, {"id", id}, {"text", form.closeQuestion()}});
}

// Only the page asked answers; its no, or its going, ends nothing.
void PageHub::takeAnswer(int page, const QJsonObject& message) {
    const auto it = questions_.find(message.value("id").toInt(-1));
    if (it == questions_.end() || it->second.page != page)
        return sendTo(page, {{"type", "refused"}, {"text", "no such question was asked of this page"}});
    const QPointer<ui::Form> form = it->second.form;
    questions_.erase(it);
    if (message.value("yes") != true) return;
    ctx_.gate.admit(Gate::Access::Changes, [form] {
        if (form && form->onCloseConfirmed) form->onCloseConfirmed();
    });
}

void PageHub::formChanged(ui::Form* form) {
    if (pages_.empty()) {
        // A dialog shown when its page has gone already: nobody would answer it.
        if (pagesAreTheOnlyView_ && form->visible()) cancelDialogs();
        return;
    }
    if (!form->visible()) return broadcast({{"type", "gone"}, {"form", form->name()}});
    broadcast({{"type", "form"}, {"form", formState(*form)}});
}

void PageHub::controlChanged(ui::Form* form, ui::Control* control) {
    if (pages_.empty() || !form->visible()) return;
    const QJsonObject state = controlState(*control);
    if (!state.isEmpty()) broadcast({{"type", "control"}, {"form", form->name()}, {"control", state}});
}

void PageHub::formGone(const QString& name) {
    std::erase_if(forms_, [](const QPointer<ui::Form>& form) { return form.isNull(); });
    broadcast({{"type", "gone"}, {"form", name}});
}

QByteArray PageHub::allForms() const {
    QJsonArray shown;
    for (const QPointer<ui::Form>& form : forms_)
        if (form && form->visible()) shown.append(formState(*form));
    return encoded({{"type", "forms"}, {"forms", shown}});
}

// To a copy of the pages' senders: a send may close its page.
void PageHub::broadcast(const QJsonObject& message) {
    if (pages_.empty()) return;
    const QByteArray bytes = encoded(message);
    std::vector<Send> sends;
    for (const auto& [id, page] : pages_) sends.push_back(page.send);
    for (const Send& send : sends) send(bytes);
}

void PageHub::sendTo(int page, const QJsonObject& message) {
    if (const auto it = pages_.find(page); it != pages_.end()) it->second.send(encoded(message));
}

}  // namespace web

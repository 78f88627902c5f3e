#include "web/PageHub.h"

#include "core/DriverContext.h"
#include "device/Gate.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "web/FormState.h"
#include "web/PageInput.h"

#include <QJsonArray>
#include <QJsonDocument>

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

PageHub::PageHub(DriverContext& ctx) : ctx_(ctx) {
    formListener_ = ctx_.addFormListener([this](ui::Form& form) { follow(form); });
    messageListener_ = ctx_.runtime.addMessageListener([this](const QString& text, MessageKind kind) {
        broadcast({{"type", "notice"}, {"text", text}, {"kind", kindName(kind)}});
    });
}

PageHub::~PageHub() {
    watchHeartbeats(false);
    ctx_.runtime.removeMessageListener(messageListener_);
    ctx_.removeFormListener(formListener_);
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
    pages_.emplace(id, Page{std::move(send), ctx_.runtime.nowMs(), nullptr});
    pages_.at(id).send(allForms());
    return id;
}

void PageHub::close(int page) {
    const auto it = pages_.find(page);
    if (it == pages_.end()) return;
    letGo(it->second);
    pages_.erase(it);
    if (pagesAreTheOnlyView_ && pages_.empty()) cancelDialogs();
}

bool PageHub::holds(int page) const {
    const auto it = pages_.find(page);
    return it != pages_.end() && it->second.held;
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
    noteHold(page, input, *target);
    ctx_.gate.admit(Gate::Access::Changes, [target = QPointer<ui::Form>(target), input] {
        if (target && refusal(*target, input).isEmpty()) apply(*target, input);
    });
}

// One press holds at a time, as with one mouse: the newest press is the
// one whose page's going away lets go.
void PageHub::noteHold(int page, const PageInput& input, ui::Form& form) {
    if (input.action == PageInput::Action::Release) {
        pages_.at(page).held = nullptr;
    } else if (input.action == PageInput::Action::Press) {
        for (auto& [id, other] : pages_) other.held = nullptr;
        pages_.at(page).held = static_cast<ui::Button*>(form.control(input.control));
    }
    watchHeartbeats(true);
}

void PageHub::letGo(Page& page) {
    if (!page.held) return;
    ctx_.gate.admit(Gate::Access::Changes, [button = std::exchange(page.held, nullptr)] {
        if (button) button->release();
    });
}

void PageHub::checkHeartbeats() {
    const qint64 now = ctx_.runtime.nowMs();
    bool holding = false;
    for (auto& [id, page] : pages_) {
        if (page.held && now - page.heardMs >= kHeartbeatMs) letGo(page);
        holding = holding || page.held;
    }
    if (!holding) watchHeartbeats(false);
}

// Only while a page holds a button: idle pages cost nothing.
void PageHub::watchHeartbeats(bool on) {
    bool holding = false;
    for (const auto& [id, page] : pages_) holding = holding || page.held;
    if (on && holding && heartbeatTimer_ < 0)
        heartbeatTimer_ = ctx_.runtime.startTimer(kCheckMs, [this] { checkHeartbeats(); });
    else if (!on && heartbeatTimer_ >= 0)
        ctx_.runtime.stopTimer(std::exchange(heartbeatTimer_, -1));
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

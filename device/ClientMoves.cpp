// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ClientMoves.h"

#include "core/DriverContext.h"

#include <utility>

struct ClientMoves::Ticket::Move {
    qint32 target;
    Increment increment;
    std::optional<MoveKind> takenOverBy;
    std::optional<Outcome> outcome;
};

ClientMoves::Client ClientMoves::person() {
    static const char token = 0;
    return &token;
}

ClientMoves::ClientMoves(DriverContext& ctx) : ctx_(ctx), state_(ctx.state) {
    ctx_.moves_ = this;
}

ClientMoves::~ClientMoves() {
    ctx_.moves_ = nullptr;
}

ClientMoves::Ticket ClientMoves::request(Client client, qint32 target, Increment increment) {
    DriverState& s = state_;
    auto replaced = std::exchange(waiting_, std::make_shared<Ticket::Move>(Ticket::Move{target, increment, {}, {}}));
    if (running_) replacedBy_ = client;
    s.g_lMoveTarget = target;
    s.g_bMovePending = true;
    const Ticket ticket(waiting_);
    if (replaced) end(std::move(replaced), {End::Replaced, s.g_lPosition, client, {}});
    return ticket;
}

void ClientMoves::halt(Client client) {
    if (running_) {
        haltPending_ = true;
        haltedBy_ = client;
    }
    endWaiting(End::Halted, client);
}

std::optional<ClientMoves::Outcome> ClientMoves::outcome(const Ticket& ticket) const {
    if (!ticket) return std::nullopt;
    return ticket.move_->outcome;
}

std::optional<qint32> ClientMoves::take() {
    if (!waiting_) return std::nullopt;
    DriverState& s = state_;
    running_ = std::exchange(waiting_, nullptr);
    s.g_bMovePending = false;
    s.g_bmoving = true;
    haltPending_ = false;
    haltedBy_ = replacedBy_ = nullptr;
    return running_->target;
}

Increment ClientMoves::increment() const {
    return running_ ? running_->increment : Increment::Whole;
}

bool ClientMoves::stopAsked() const {
    return haltPending_ || replaced() || ctx_.shuttingDown();
}

bool ClientMoves::takeHalt() {
    return std::exchange(haltPending_, false);
}

void ClientMoves::deviceMoveSent(MoveKind kind) {
    for (const auto& move : {waiting_, running_})
        if (move) move->takenOverBy = kind;
}

void ClientMoves::finish(End end, std::optional<DriverError> refusal) {
    if (!running_) return;
    state_.g_bmoving = false;
    auto move = std::exchange(running_, nullptr);
    if (end == End::Short && move->takenOverBy)
        end = *move->takenOverBy == MoveKind::HandBox ? End::HandBoxTookOver : End::CompensationTookOver;
    const Client by = end == End::Halted ? haltedBy_ : end == End::Replaced ? replacedBy_ : nullptr;
    this->end(std::move(move), {end, state_.g_lPosition, by, std::move(refusal)});
}

// A link lost with a move under way leaves the running one to find the
// port closed.
void ClientMoves::linkLost() {
    if (running_) haltPending_ = true;
    endWaiting(End::LinkLost, nullptr);
}

void ClientMoves::endWaiting(End end, Client by) {
    if (!waiting_) return;
    state_.g_bMovePending = false;
    this->end(std::exchange(waiting_, nullptr), {end, state_.g_lPosition, by, {}});
}

void ClientMoves::end(std::shared_ptr<Ticket::Move> move, Outcome outcome) {
    move->outcome = std::move(outcome);
    endListeners_.call(Ticket(move), *move->outcome);
}

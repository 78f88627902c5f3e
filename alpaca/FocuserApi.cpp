// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/FocuserApi.h"

#include "alpaca/ClientRegistry.h"
#include "alpaca/ErrorNumbers.h"
#include "alpaca/Identity.h"
#include "alpaca/Parameters.h"
#include "core/DriverContext.h"
#include "device/Gate.h"
#include "device/Temperature.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <exception>
#include <utility>

namespace alpaca {

namespace {

// An error of the transport itself, already in Alpaca's numbers, with the
// value the member still reads beside it, if any.
struct AlpacaError {
    int number;
    QString message;
    std::optional<QJsonValue> value = std::nullopt;
};

struct Call {
    DriverContext& ctx;
    const std::shared_ptr<Client>& client;
    const Request& request;
    TransactionCounter& transactions;
    quint32 clientTransaction;
    const Send& later;
    Focuser& focuser() const { return client->focuser; }
};

using Result = std::optional<QJsonValue>;
using Endpoint = Result (*)(const Call&);

// A member that only reads the driver's state is answered even while the
// controller is busy; any other waits its turn at the gate.
using Access = Gate::Access;

struct Member {
    const char* name;
    const char* method;
    Access access;
    Endpoint run;
};

struct Action {
    const char* name;
    void (Focuser::*run)();
};

constexpr Action kActions[] = {
    {"do_tempcomp", &Focuser::do_tempcomp},
    {"SetupDialog", &Focuser::SetupDialog},
};

const Result kNoValue = std::nullopt;
// The reply goes out later, through Call::later.
const Result kAnsweredLater = QJsonValue(QJsonValue::Undefined);

QJsonObject stateEntry(const char* name, const QJsonValue& value) {
    return {{"Name", name}, {"Value", value}};
}

double celsius(const DriverContext& ctx, double temperature) {
    return temperatureInCelsius(temperature, ctx.state.g_bCentigrade);
}

Result temperature(const Call& c) {
    return celsius(c.ctx, c.focuser().Temperature());
}

// The temperature when the Focuser gives one; its refusal only leaves it out.
std::optional<double> availableTemperature(const Call& c) {
    try {
        return celsius(c.ctx, c.focuser().Temperature());
    } catch (const DriverError&) {
        return std::nullopt;
    }
}

Result deviceState(const Call& c) {
    Focuser& f = c.focuser();
    QJsonArray state{stateEntry("IsMoving", f.IsMoving())};
    if (f.Absolute()) state.append(stateEntry("Position", f.Position()));
    if (const std::optional<double> t = availableTemperature(c)) state.append(stateEntry("Temperature", *t));
    state.append(stateEntry("TimeStamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
    return state;
}

// A failed link as the person's message box told it, and beside it what
// the port said: the device, the system's reason and what to do about it.
DriverError withReason(const DriverContext& ctx, DriverError failure) {
    const QString& reason = ctx.connection.failure;
    if (!reason.isEmpty()) failure.description += ": " + reason;
    return failure;
}

// A link asked for while a connection attempt runs takes that attempt's
// outcome once it has ended (Focuser::linkThen): the reply goes out then.
// Unlinking leaves the client's object, which may link again; only going
// quiet releases it.
Result setConnected(const Call& c) {
    c.client->connectFailure.reset();
    if (!requireBool(c.request, "Connected")) {
        c.focuser().setLink(false);
        return kNoValue;
    }
    c.focuser().linkThen([&ctx = c.ctx, send = c.later, id = c.clientTransaction,
                          &transactions = c.transactions](const std::optional<DriverError>& failure) {
        const TransactionIds ids{id, transactions.next()};
        if (!failure) return send(valueReply(ids, kNoValue));
        const DriverError told = withReason(ctx, *failure);
        send(errorReply(ids, error_number::fromDriver(told.number), told.description));
    });
    return kAnsweredLater;
}

// Links on the main loop, so the client can poll connecting meanwhile. A
// failure shows its message box to the person, leaves connected False and
// is told to the client at its next read of connected.
Result startConnecting(const Call& c) {
    if (c.client->connecting) return kNoValue;
    c.client->connecting = true;
    c.client->connectFailure.reset();
    c.ctx.gate.post([&ctx = c.ctx, weak = std::weak_ptr<Client>(c.client)] {
        const std::shared_ptr<Client> client = weak.lock();
        if (!client) return;
        client->focuser.linkThen([&ctx, weak](const std::optional<DriverError>& failure) {
            const std::shared_ptr<Client> linked = weak.lock();
            if (!linked) return;
            linked->connecting = false;
            if (failure) linked->connectFailure = withReason(ctx, *failure);
        });
    });
    return kNoValue;
}

// False while the client is not linked; the first read after its Connect
// failed is that failure, still reading False, as an Alpaca client takes
// the end of a Connect from its next read of connected.
Result connected(const Call& c) {
    const bool linked = c.focuser().Link();
    const std::optional<DriverError> failure = std::exchange(c.client->connectFailure, std::nullopt);
    if (linked || !failure) return linked;
    throw AlpacaError{error_number::fromDriver(failure->number), failure->description, false};
}

Result disconnect(const Call& c) {
    c.client->connectFailure.reset();
    c.focuser().setLink(false);
    return kNoValue;
}

Result action(const Call& c) {
    // Parameters may be left out: the actions take none.
    const QString name = requireParameter(c.request, "Action");
    for (const Action& a : kActions) {
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) != 0) continue;
        (c.focuser().*a.run)();
        return QString();
    }
    throw AlpacaError{error_number::kActionNotImplemented, "Action " + name + " is not implemented by this driver"};
}

const Member kMembers[] = {
    {"absolute", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().Absolute(); }},
    {"ismoving", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().IsMoving(); }},
    {"maxincrement", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().MaxIncrement(); }},
    // Also the moment a changed step time reaches the controller.
    {"maxstep", "GET", Access::Changes, [](const Call& c) -> Result { return c.focuser().MaxStep(); }},
    {"position", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().Position(); }},
    {"stepsize", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().StepSize(); }},
    {"tempcomp", "GET", Access::Reads, [](const Call& c) -> Result { return c.focuser().TempComp(); }},
    {"tempcompavailable", "GET", Access::Reads,
     [](const Call& c) -> Result { return c.focuser().TempCompAvailable(); }},
    {"temperature", "GET", Access::Reads, temperature},
    {"connected", "GET", Access::Reads, connected},
    // The one connection attempt, whoever started it.
    {"connecting", "GET", Access::Reads,
     [](const Call& c) -> Result { return c.ctx.connection.running || c.client->connecting; }},
    {"devicestate", "GET", Access::Reads, deviceState},
    {"name", "GET", Access::Reads, [](const Call&) -> Result { return kDeviceName; }},
    {"description", "GET", Access::Reads, [](const Call&) -> Result { return kDeviceDescription; }},
    {"driverinfo", "GET", Access::Reads, [](const Call&) -> Result { return kDriverInfo; }},
    {"driverversion", "GET", Access::Reads, [](const Call&) -> Result { return kInterfaceDriverVersion; }},
    {"interfaceversion", "GET", Access::Reads, [](const Call&) -> Result { return kInterfaceVersion; }},
    {"supportedactions", "GET", Access::Reads,
     [](const Call&) -> Result { return QJsonArray::fromStringList(FocuserApi::supportedActions()); }},
    {"connected", "PUT", Access::Changes, setConnected},
    {"connect", "PUT", Access::Changes, startConnecting},
    {"disconnect", "PUT", Access::Changes, disconnect},
    {"halt", "PUT", Access::Halt,
     [](const Call& c) {
         c.focuser().Halt();
         return kNoValue;
     }},
    {"move", "PUT", Access::Changes,
     [](const Call& c) {
         c.focuser().Move(requireInt32(c.request, "Position"));
         return kNoValue;
     }},
    {"tempcomp", "PUT", Access::Changes,
     [](const Call& c) {
         c.focuser().setTempComp(requireBool(c.request, "TempComp"));
         return kNoValue;
     }},
    {"action", "PUT", Access::Changes, action},
    {"commandblind", "PUT", Access::Changes,
     [](const Call&) -> Result { throw notImplemented("Method CommandBlind"); }},
    {"commandbool", "PUT", Access::Changes, [](const Call&) -> Result { throw notImplemented("Method CommandBool"); }},
    {"commandstring", "PUT", Access::Changes,
     [](const Call&) -> Result { throw notImplemented("Method CommandString"); }},
};

const Member* findMember(const QString& method, const QString& name) {
    for (const Member& m : kMembers)
        if (name == QLatin1String(m.name) && method == QLatin1String(m.method)) return &m;
    return nullptr;
}

}  // namespace

Gate::Access FocuserApi::access(const QString& method, const QString& member) {
    const Member* m = findMember(method, member);
    return m ? m->access : Access::Changes;
}

namespace {

QString unknownMemberReason(const QString& method, const QString& name) {
    for (const Member& m : kMembers)
        if (name == QLatin1String(m.name)) return "The focuser member " + name + " does not take " + method;
    return "Unknown focuser member: " + name;
}

}  // namespace

FocuserApi::FocuserApi(DriverContext& ctx, ClientRegistry& clients) : ctx_(ctx), clients_(clients) {}

QStringList FocuserApi::supportedActions() {
    QStringList names;
    for (const Action& a : kActions) names << QLatin1String(a.name);
    return names;
}

// The server number is taken when the answer is ready, so the numbers
// follow the order in which answers leave, nested calls included.
Reply FocuserApi::call(const Request& request, const QString& member, TransactionCounter& transactions,
                       const Send& later) {
    const Member* m = findMember(request.method, member);
    if (!m) return badRequest(unknownMemberReason(request.method, member));
    const quint32 clientId = idParameter(request, "ClientID");
    const std::shared_ptr<Client> client = clients_.acquire(clientId);
    const quint32 clientTransaction = idParameter(request, "ClientTransactionID");
    auto ids = [&] { return TransactionIds{clientTransaction, transactions.next()}; };
    try {
        const Result value = m->run(Call{ctx_, client, request, transactions, clientTransaction, later});
        if (value && value->isUndefined()) return Reply::later();
        return valueReply(ids(), value);
    } catch (const BadRequest& bad) {
        return badRequest(bad.reason);
    } catch (const DriverError& e) {
        return errorReply(ids(), error_number::fromDriver(e.number), e.description);
    } catch (const AlpacaError& e) {
        return errorReply(ids(), e.number, e.message, e.value);
    } catch (const std::exception& e) {
        return errorReply(ids(), error_number::kDriverError, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace alpaca

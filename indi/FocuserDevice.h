#pragma once

#include "driver/Focuser.h"
#include "indi/Vector.h"
#include "indi/WireReader.h"
#include "platform/Runtime.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class DriverContext;

namespace indi {

// The focuser as one INDI device. Whoever talks to it (indiserver, for
// all its clients) is one client of the driver: one Focuser, whose checks,
// errors and moves are the ones Alpaca clients get. Requests come in as
// bytes of the INDI stream and the answers go out through send, so the
// device runs the same on standard input and output and on a test's
// buffers. Property reads never wait for a move: the values come from the
// driver's state, which the poll loop keeps up to date.
class FocuserDevice {
public:
    using Send = std::function<void(const QByteArray&)>;

    // How often the device looks for changes to send, ms.
    static constexpr int kPublishIntervalMs = 250;
    // While a move runs its position goes out at least this often, ms.
    static constexpr int kMovingReportMs = 1000;

    FocuserDevice(DriverContext& ctx, Send send);
    ~FocuserDevice();
    FocuserDevice(const FocuserDevice&) = delete;
    FocuserDevice& operator=(const FocuserDevice&) = delete;

    // Bytes of the INDI stream from the clients, cut anywhere.
    void receive(const QByteArray& bytes);
    // A message for the clients to show, with its severity's prefix.
    void message(const QString& text, MessageKind kind);

private:
    enum class Move { None, Absolute, Relative };

    void drain();
    void handle(const Incoming& request);
    void getProperties(const Incoming& request);
    void newSwitch(const Incoming& request);
    void newNumber(const Incoming& request);

    void connectLink();
    void disconnectLink();
    void moveTo(double target);
    void moveBy(double steps);
    void syncTo(double position);
    void startMove(qint32 target, Move kind);
    void abortMove();
    void switchTempComp(bool on);
    void switchReverse(bool on);
    void refuse(Vector& vector, const QString& reason);

    void tick();
    void refreshValues();
    void followPresence();
    void followConnection();
    void followMove();
    void endMove(State state, const QString& message = {});
    void publishChanged();

    bool present(const Vector& vector) const;
    bool moving() const;
    void define(Vector& vector);
    void publish(Vector& vector, const QString& message = {});
    std::vector<Vector*> vectors();

    DriverContext& ctx_;
    Send send_;
    Focuser focuser_;
    WireReader reader_;
    std::deque<Incoming> pending_;
    // Lets work queued for later see whether the device still exists.
    std::shared_ptr<FocuserDevice*> self_;

    Vector connection_;
    Vector info_;
    Vector absolute_;
    Vector relative_;
    Vector motion_;
    Vector max_;
    Vector sync_;
    Vector abort_;
    Vector temperature_;
    Vector tempComp_;
    Vector reverse_;
    Vector stepSize_;
    Vector maxIncrement_;

    // A client asked for the properties: from then on they are kept up to date.
    bool announced_ = false;
    // The properties the clients have been given, by name.
    QSet<QString> defined_;
    // What was last sent of each property: its values and state, and its limits.
    QHash<QString, QString> sentValues_;
    QHash<QString, QString> sentLimits_;
    bool connectedShown_ = false;
    Move move_ = Move::None;
    bool aborted_ = false;
    qint64 positionSentMs_ = 0;
    int publishTimer_ = -1;
};

}  // namespace indi

// Latency of GET /api/v1/focuser/0/position over a keep-alive connection:
// the program (A) against the floor program alpaca_floor (B), a bare
// QHttpServer answering the same request, each a separate process, in
// alternating windows A B A B ... of 10 s, so that every window holds the
// poll loop's once-a-second controller readings. The cases: the program
// linked and idle; while a client move runs, alone and with eight more
// clients polling at 10 Hz (the floor then gets the same eight); on a
// controller that answers 1.5 s late (a read must come back within about one
// reply wait). Each case reports p50, p99 and max of both programs over all
// its windows, and the median and spread of the rounds' p50 ratios.

#include "bench/ChildProgram.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr auto kWindow = std::chrono::seconds(10);  // ten of the poll loop's controller readings
constexpr int kLongMoveTarget = 30000;  // steps; many minutes away at the default motor speed
constexpr int kMoveStartMs = 10000;     // the move engine's first chunk is under way by then
constexpr int kMovePollMs = 50;
constexpr int kPollers = 8;             // an observatory's clients beside the one measured
constexpr auto kPollerInterval = std::chrono::milliseconds(100);  // 10 Hz each
constexpr int kLateReplyMs = 1500;      // the slow controller's delay on every reply
constexpr auto kLateInterval = std::chrono::milliseconds(100);    // reads spread over its readings

const QByteArray kFocuser = "/api/v1/focuser/0/";
const QByteArray kPositionGet = kFocuser + "position?ClientID=1&ClientTransactionID=1";

void requireSuccess(const HttpResponse& response, const char* what) {
    if (response.status != 200 || !response.body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error(std::string(what) + " failed: " + response.body.toStdString());
}

// The program, linked by a client as an absolute focuser.
struct LinkedDriver {
    explicit LinkedDriver(const QStringList& simulatorOptions = {})
        : program(DriverOptions{.simulatorOptions = simulatorOptions}) {
        requireSuccess(client.put(kFocuser + "connected", "Connected=True&ClientID=1"), "link");
    }

    qint64 position() { return client.get(kPositionGet).value().toInteger(-1); }

    // Returns once the motor has left its place.
    void startLongMove() {
        const qint64 from = position();
        requireSuccess(client.put(kFocuser + "move", "Position=" + QByteArray::number(kLongMoveTarget) +
                                                         "&ClientID=1"),
                       "move");
        QElapsedTimer clock;
        clock.start();
        while (position() == from) {
            if (clock.elapsed() > kMoveStartMs) throw std::runtime_error("the long move did not start");
            QThread::msleep(kMovePollMs);
        }
    }

    void halt() {
        requireSuccess(client.put(kFocuser + "halt", "ClientID=1"), "halt");
        while (client.get(kFocuser + "ismoving?ClientID=1").value().toBool()) QThread::msleep(kMovePollMs);
    }

    DriverProgram program;
    KeepAliveClient client{program.port()};
};

// The floor program and a client of its own.
struct Floor {
    Floor() : program(QCoreApplication::applicationDirPath() + "/alpaca_floor", {}) {}
    quint16 port() const { return quint16(program.firstLine().toUInt()); }
    ChildProgram program;
    KeepAliveClient client{port()};
};

// Clients that link and then poll, each on a thread and a connection of
// its own, until they are stopped.
class Pollers {
public:
    explicit Pollers(quint16 port) {
        for (int id = 2; id < 2 + kPollers; ++id)
            threads_.emplace_back([this, port, id] { poll(port, id); });
    }
    ~Pollers() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

private:
    void poll(quint16 port, int id) {
        KeepAliveClient client(port);
        const QByteArray clientId = "ClientID=" + QByteArray::number(id);
        client.put(kFocuser + "connected", "Connected=True&" + clientId);
        while (!stop_) {
            client.get(kFocuser + "ismoving?" + clientId);
            client.get(kFocuser + "position?" + clientId);
            std::this_thread::sleep_for(kPollerInterval);
        }
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// How one case loads the program it measures.
struct Load {
    std::chrono::milliseconds interval{0};  // between requests; 0 for back to back
    bool pollers = false;
};

// Position GETs for one window, microseconds each.
std::vector<double> window(KeepAliveClient& client, quint16 port, const Load& load) {
    const std::unique_ptr<Pollers> pollers = load.pollers ? std::make_unique<Pollers>(port) : nullptr;
    std::vector<double> microseconds;
    const Clock::time_point end = Clock::now() + kWindow;
    while (Clock::now() < end) {
        const Clock::time_point start = Clock::now();
        const HttpResponse response = client.get(kPositionGet);
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (response.status != 200) throw std::runtime_error("position GET did not answer 200");
        if (load.interval.count() > 0) std::this_thread::sleep_until(start + load.interval);
    }
    return microseconds;
}

void report(benchmark::State& state, const char* who, const std::vector<double>& us) {
    state.counters[std::string(who) + "_p50_us"] = percentile(us, 0.50);
    state.counters[std::string(who) + "_p99_us"] = percentile(us, 0.99);
    state.counters[std::string(who) + "_max_us"] = percentile(us, 1.0);
}

void compare(benchmark::State& state, LinkedDriver& driver, Floor& floor, const Load& load) {
    std::vector<double> driverAll, floorAll, ratios;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<double> a = window(driver.client, driver.program.port(), load);
        const std::vector<double> b = window(floor.client, floor.port(), load);
        ratios.push_back(percentile(a, 0.5) / percentile(b, 0.5));
        driverAll.insert(driverAll.end(), a.begin(), a.end());
        floorAll.insert(floorAll.end(), b.begin(), b.end());
    }
    state.SetIterationTime(std::chrono::duration<double>(kWindow).count() * 2 * kRounds);
    report(state, "driver", driverAll);
    report(state, "floor", floorAll);
    const Spread spread = spreadOf(ratios);
    state.counters["p50_ratio_median"] = spread.median;
    state.counters["p50_ratio_min"] = spread.min;
    state.counters["p50_ratio_max"] = spread.max;
}

template <typename Run>
void registerCase(const char* name, Run run) {
    benchmark::RegisterBenchmark(name, [run](benchmark::State& state) {
        for (auto _ : state) run(state);
    })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        LinkedDriver driver;
        Floor floor;
        registerCase("PositionGet/Idle", [&](benchmark::State& state) { compare(state, driver, floor, {}); });
        registerCase("PositionGet/Moving", [&](benchmark::State& state) {
            driver.startLongMove();
            compare(state, driver, floor, {});
            driver.halt();
        });
        registerCase("PositionGet/MovingWith8Pollers", [&](benchmark::State& state) {
            driver.startLongMove();
            compare(state, driver, floor, {.pollers = true});
            driver.halt();
        });
        registerCase("PositionGet/LateController", [&](benchmark::State& state) {
            LinkedDriver slow({"--sim-late", QString::number(kLateReplyMs)});
            compare(state, slow, floor, {.interval = kLateInterval});
        });
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "alpaca_latency_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

// Latency of GET /api/v1/focuser/0/position over a keep-alive connection,
// measured from a client in this process: the program linked and idle, the
// program while a client move runs (alone, and with eight more clients
// polling at 10 Hz), the program on a controller that answers 1.5 s late
// (a read must come back within about one reply wait), and a bare
// QHttpServer answering the same envelope, which is what the HTTP layer
// alone costs.

#include "bench/BareAlpacaServer.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kRequests = 3000;         // per case: enough samples for a steady 99th percentile
constexpr int kLongMoveTarget = 30000;  // steps; many minutes away at the default motor speed
constexpr int kMoveStartMs = 10000;     // the move engine's first chunk is under way by then
constexpr int kMovePollMs = 50;
constexpr int kPollers = 8;             // an observatory's clients beside the one measured
constexpr int kPollerIntervalMs = 100;  // 10 Hz each
constexpr int kLateReplyMs = 1500;      // the slow controller's delay on every reply
constexpr int kLateRequests = 40;       // spread over the poll loop's readings, which wait for replies
constexpr int kLateIntervalMs = 100;

const QByteArray kFocuser = "/api/v1/focuser/0/";
const QByteArray kPositionGet = kFocuser + "position?ClientID=1&ClientTransactionID=1";

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    const auto at = samples.begin() + qsizetype(fraction * double(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

void requireSuccess(const HttpResponse& response, const char* what) {
    if (response.status != 200 || !response.body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error(std::string(what) + " failed: " + response.body.toStdString());
}

// The program, linked by a client as an absolute focuser.
struct LinkedDriver {
    explicit LinkedDriver(const QStringList& simulatorOptions = {}) : program(simulatorOptions) {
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
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollerIntervalMs));
        }
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void measurePositionGets(benchmark::State& state, KeepAliveClient& client, int intervalMs = 0) {
    std::vector<double> microseconds;
    microseconds.reserve(kRequests);
    for (auto _ : state) {
        if (intervalMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        const auto start = std::chrono::steady_clock::now();
        const HttpResponse response = client.get(kPositionGet);
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (response.status != 200) {
            state.SkipWithError("position GET did not answer 200");
            break;
        }
    }
    state.counters["p50_us"] = percentile(microseconds, 0.50);
    state.counters["p99_us"] = percentile(microseconds, 0.99);
}

void registerCase(const char* name, std::function<void(benchmark::State&)> run,
                  int requests = kRequests) {
    benchmark::RegisterBenchmark(name, std::move(run))
        ->Iterations(requests)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        LinkedDriver driver;
        BareAlpacaServer bare;
        if (bare.port() == 0) throw std::runtime_error("the bare QHttpServer cannot listen");
        KeepAliveClient bareClient(bare.port());

        registerCase("PositionGet/DriverIdle", [&](benchmark::State& state) {
            measurePositionGets(state, driver.client);
        });
        registerCase("PositionGet/DriverMoving", [&](benchmark::State& state) {
            driver.startLongMove();
            measurePositionGets(state, driver.client);
            driver.halt();
        });
        registerCase("PositionGet/DriverMovingWith8Pollers", [&](benchmark::State& state) {
            driver.startLongMove();
            const Pollers pollers(driver.program.port());
            measurePositionGets(state, driver.client);
            driver.halt();
        });
        registerCase(
            "PositionGet/LateController",
            [&](benchmark::State& state) {
                LinkedDriver slow({"--sim-late", QString::number(kLateReplyMs)});
                measurePositionGets(state, slow.client, kLateIntervalMs);
            },
            kLateRequests);
        registerCase("PositionGet/BareQHttpServer", [&](benchmark::State& state) {
            measurePositionGets(state, bareClient);
        });
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "alpaca_latency_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

// The hand box page's cost, measured on the headless program from outside
// with the page's own WebSocket (PageClient):
//
// PageUpdate/InputOnOnePageToTheOtherPage: a model change, made by one
// page's input (a traffic filter box toggled), until another page has the
// change: p50, p99 and max in microseconds, over a window of 10 s. This is
// an upper bound of model change to page update: it holds the input's own
// way in.
//
// PageIdle/Pages:N: instructions per second of the linked, idle program
// with N pages open against the same program without pages, under
// callgrind, in alternating rounds (needs valgrind): the median ratio and
// its spread, and the part of it per page.

#include "bench/Callgrind.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/PageClient.h"
#include "bench/Stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr qint64 kWindowMs = 10'000;  // timed updates
constexpr int kUpdateMs = 5'000;      // an update that takes longer is a failure
constexpr int kGapMs = 5;             // between one update and the next input

const QByteArray kFocuser = "/api/v1/focuser/0/";

void link(quint16 port) {
    KeepAliveClient client(port);
    if (!client.put(kFocuser + "connected", "Connected=True&ClientID=1").body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error("the driver did not link");
}

bool isTrafficChange(const QJsonObject& m) {
    return m["type"] == "control" && m["form"] == "frmShowT" && m["control"].toObject()["name"] == "chkTemp";
}

void pageUpdate(benchmark::State& state) {
    DriverProgram program;
    link(program.port());
    PageClient typing(program.port()), watching(program.port());
    typing.send({{"type", "click"}, {"form", "frmHandBoxT"}, {"control", "cmdTraffic"}});
    if (!watching.waitFor([](const QJsonObject& m) { return m["type"] == "form"; }, kUpdateMs))
        throw std::runtime_error("the traffic window did not open on the page");
    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer window;
        window.start();
        while (window.elapsed() < kWindowMs) {
            QElapsedTimer update;
            update.start();
            typing.send({{"type", "toggle"}, {"form", "frmShowT"}, {"control", "chkTemp"}});
            if (!watching.waitFor(isTrafficChange, kUpdateMs)) throw std::runtime_error("no update came");
            micros.push_back(double(update.nsecsElapsed()) / 1000);
            typing.waitFor([](const QJsonObject&) { return false; }, kGapMs);
        }
    }
    state.counters["p50_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = percentile(micros, 1);
    state.counters["samples"] = double(micros.size());
}

double idleRound(const QTemporaryDir& dumps, int pages) {
    const char* name = pages == 0 ? "nopages" : "pages";
    DriverProgram program({.wrapper = callgrind::wrapper(dumps, name)});
    link(program.port());
    std::vector<std::unique_ptr<PageClient>> open;
    for (int i = 0; i < pages; ++i) open.push_back(std::make_unique<PageClient>(program.port()));
    return callgrind::instructionsPerSecond(dumps, name, program.pid());
}

void pageIdle(benchmark::State& state) {
    const int pages = int(state.range(0));
    QTemporaryDir dumps;
    std::vector<double> ratios, with, without;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            without.push_back(idleRound(dumps, 0));
            with.push_back(idleRound(dumps, pages));
            ratios.push_back(with.back() / without.back());
        }
    }
    state.counters["pages_instr_per_s"] = median(with);
    state.counters["no_pages_instr_per_s"] = median(without);
    const Spread spread = spreadOf(ratios);
    state.counters["ratio_median"] = spread.median;
    state.counters["ratio_min"] = spread.min;
    state.counters["ratio_max"] = spread.max;
    state.counters["extra_per_page_percent"] = (spread.median - 1) * 100 / pages;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RegisterBenchmark("PageUpdate/InputOnOnePageToTheOtherPage", pageUpdate)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
        if (callgrind::controlProgram().isEmpty())
            std::fprintf(stderr, "handbox_page_bench: PageIdle needs valgrind (Debian package valgrind)\n");
        else
            benchmark::RegisterBenchmark("PageIdle", pageIdle)
                ->ArgName("Pages")
                ->Arg(1)
                ->Arg(10)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "handbox_page_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

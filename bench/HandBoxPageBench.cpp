// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "bench/BenchMain.h"
#include "bench/Callgrind.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/PageClient.h"
#include "bench/Rounds.h"
#include "bench/Stats.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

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

callgrind::Counted withPages(int pages, const std::string& name) {
    return {name, [pages](const QTemporaryDir& dumps, const std::string& name) {
                DriverProgram program({.wrapper = callgrind::wrapper(dumps, name)});
                link(program.port());
                std::vector<std::unique_ptr<PageClient>> open;
                for (int i = 0; i < pages; ++i) open.push_back(std::make_unique<PageClient>(program.port()));
                return callgrind::instructionsPerSecond(dumps, name, program.pid());
            }};
}

void pageIdle(benchmark::State& state) {
    const int pages = int(state.range(0));
    const std::vector<double> ratios =
        callgrind::compareInRounds(state, roundCount(kRounds), {withPages(pages, "pages"), withPages(0, "no_pages")});
    state.counters["extra_per_page_percent"] = (ratios.front() - 1) * 100 / pages;
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    benchmark::RegisterBenchmark("PageUpdate/InputOnOnePageToTheOtherPage", pageUpdate)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    if (callgrind::controlProgram().isEmpty()) {
        std::fprintf(stderr, "handbox_page_bench: PageIdle needs valgrind (Debian package valgrind)\n");
        return nullptr;
    }
    benchmark::RegisterBenchmark("PageIdle",
                                 [](benchmark::State& state) {
                                     for (auto _ : state) pageIdle(state);
                                 })
        ->ArgName("Pages")
        ->Arg(1)
        ->Arg(10)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    return nullptr;
}

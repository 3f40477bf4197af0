// Runs a job's rounds in the production view, as an operator pressing F5 would, and ends: the
// window's side of the comparison with `pellam-cli run` (see README, "Production in the window").
//   pellam_bench_view_rounds BENCH.ini JOB.pjob ROUNDS
#include <QApplication>
#include <QEventLoop>
#include <cstdio>
#include <string>

#include "production/ProductionView.h"
#include "production/job_round.h"
#include "sim/simulated_bench.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: pellam_bench_view_rounds BENCH.ini JOB.pjob ROUNDS\n", stderr);
        return 2;
    }
    auto bench = pellam::sim::SimulatedBench::Load(argv[1]);
    if (!bench) {
        std::fprintf(stderr, "%s\n", bench.error().reason.c_str());
        return 1;
    }
    auto job = pellam::OpenJob(argv[2], pellam::MessageTexts(false));
    if (!job) {
        std::fprintf(stderr, "%s\n", job.error().reason.c_str());
        return 1;
    }
    pellam::ImageSaveFailures saveFailures;
    pellam::ProductionView view(std::move(job).value(), **bench, (*bench)->clock(), saveFailures);
    view.show();
    QEventLoop roundDone;
    QObject::connect(&view, &pellam::ProductionView::roundFinished, &roundDone, &QEventLoop::quit);
    const int rounds = std::stoi(argv[3]);
    for (int round = 0; round < rounds; ++round) {
        view.startRound();
        roundDone.exec();
    }
    std::printf("%d rounds: %d passed, %d failed\n", rounds, view.passed(), view.failed());
    return 0;
}

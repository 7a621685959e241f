#include <benchmark/benchmark.h>

#include "host/game_hooks.h"

int main(int argc, char** argv) {
    host_install_hooks();  // the game's answers, registered as the program does at its start
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

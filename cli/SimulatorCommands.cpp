#include "cli/SimulatorCommands.h"

#include <cstdio>

#include "cli/CliError.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CScenario.h"

namespace orvel::cli {

namespace {

int Make(const sim::Scenario& scenario, const std::string& outDir)
{
    sim::CRecorderSimulator simulator;
    std::string error;
    if (!simulator.MakeBackup(scenario, outDir, error))
        throw CliError(error);
    const sim::BackupSummary& s = simulator.Summary();
    std::printf("wrote %zu data files (%d used blocks, %llu frames, %llu audio chunks)%s to %s\n", s.files.size(),
                s.usedBlocks, static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.audioChunks),
                s.wroteBackupIni ? " and Backup.ini" : "", outDir.c_str());
    return 0;
}

} // namespace

int RunMakeBackup(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        throw UsageError("make-backup needs SCENARIO and OUTDIR");
    sim::Scenario scenario;
    std::string error;
    if (!sim::LoadScenario(args[0], scenario, error))
        throw CliError(error);
    return Make(scenario, args[1]);
}

int RunDemo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        throw UsageError("demo needs OUTDIR");
    sim::Scenario scenario;
    std::string error;
    if (!sim::ParseScenario(sim::DemoScenarioText(), scenario, error))
        throw CliError("demo scenario: " + error);
    return Make(scenario, args[0]);
}

} // namespace orvel::cli

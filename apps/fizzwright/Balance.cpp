// fizzwright balance: the bot plays the chain from a fresh save for many seeds at once, and the
// pacing is written as a report with plots and checked against content/pacing.json.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "BalanceBounds.h"
#include "BalanceReport.h"
#include "BalanceRun.h"
#include "Commands.h"
#include "StreamSink.h"
#include "apps/common/Arguments.h"
#include "apps/common/PathChecks.h"
#include "apps/common/ProgressBar.h"
#include "apps/common/RunSetup.h"

namespace fizz::cli {

namespace {

namespace fs = std::filesystem;

// A fresh game starts in the loading scene, which hands on to the first restaurant.
constexpr int kFirstScene = 0;

// A seed's console lines go to its own log file, written by that seed's thread only.
class FileSink final : public ConsoleSink {
public:
    // Takes over the file and closes it when destroyed. A null file, from a log that could not be
    // opened, is accepted: Write then drops its lines and the seed still plays.
    explicit FileSink(std::FILE* file) : file_(file) {}
    ~FileSink() override {
        if (file_) std::fclose(file_);
    }
    void Write(const std::string& line) override {
        if (!file_) return;
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
    }

private:
    std::FILE* file_;
};

}  // namespace

// Works in stages that each end the command on failure: arguments, pacing bounds, output folder,
// the seeds on worker threads, then the report and the printed tables. Returns 0 only when every
// seed ran, the report was written and no bound is broken.
int Balance(const std::vector<std::string>& argList, const Output& io) {
    app::Arguments args =
        app::ParseArguments(argList, {"--seeds", "--hours", "--bot", "--out", "--game", "--jobs"}, {});
    long long seeds = 10, jobs = 0;
    double hours = 3.0;
    std::string out = "build/balance", game;
    balance::BotKind bot = balance::BotKind::Greedy;
    if (args.error.empty()) {
        // The && chain stops at the first read that fails, so its message is not overwritten by a
        // later one. The result is dropped because args.error carries the failure.
        args.ReadInt("--seeds", seeds, 1, 1000) && args.ReadDouble("--hours", hours, 0.0, 1000.0) &&
            args.ReadInt("--jobs", jobs, 1, 256) && args.ReadPath("--game", game) && args.ReadPath("--out", out);
    }
    if (args.error.empty()) {
        if (auto name = args.Value("--bot")) {
            if (auto kind = balance::ParseBot(*name)) bot = *kind;
            else args.error = "--bot must be greedy, thrifty or ads, not \"" + *name + "\"";
        }
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to nowhere counts as existing but not as
    // a folder and is refused here. A path that does not exist passes, since the folder is made
    // further down.
    if (args.error.empty() && fs::exists(fs::symlink_status(out, ec)) && !fs::is_directory(out, ec))
        args.error = "--out " + out + " is not a folder";
    if (!args.error.empty()) {
        std::fprintf(io.err, "fizzwright balance: %s\n", args.error.c_str());
        PrintUsage(io.err);
        return app::kExitBadArguments;
    }

    // The bounds are read first: a broken pacing file is said before an hour of play, not after.
    std::string contentRoot, gameFile, problem;
    if (!app::ResolveGame(game, contentRoot, gameFile, problem)) {
        std::fprintf(io.err, "fizzwright balance: %s\n", problem.c_str());
        return app::kExitBadArguments;
    }
    balance::PacingBounds bounds;
    std::vector<std::string> pacingErrors;
    if (!balance::LoadPacing(contentRoot + "/pacing.json", bounds, pacingErrors)) {
        for (const std::string& line : pacingErrors) std::fprintf(io.err, "%s\n", line.c_str());
        std::fprintf(io.err, "fizzwright balance: the pacing bounds do not load (see above)\n");
        return app::kExitFailed;
    }
    // Makes the output folder along with logs, and accepts both if they are there already. It has
    // to come before the threads start, because they open their log files in it.
    fs::create_directories(fs::path(out) / "logs", ec);
    if (ec) {
        std::fprintf(io.err, "fizzwright balance: the folder %s cannot be made (%s)\n", out.c_str(), ec.message().c_str());
        return app::kExitFailed;
    }
    // Only a notice: the run goes on and its exit code is not affected.
    if (bot == balance::BotKind::Ads && !std::getenv("FIZZ_AD_SDK_KEY"))
        std::fprintf(io.err, "fizzwright balance: no ad SDK key is set (FIZZ_AD_SDK_KEY), so no ad loads and the ads bot plays as the greedy one\n");

    balance::PlaySettings play;
    play.game = game;
    play.bot = bot;
    play.seconds = hours * 3600.0;
    play.firstScene = kFirstScene;

    const size_t count = static_cast<size_t>(seeds);
    // Without --jobs there is one worker per hardware thread, but no more than there are seeds: 10
    // seeds use 4 workers on 4 threads and 10 on 16. hardware_concurrency may return 0 when it
    // cannot tell, hence the floor of 1.
    const size_t workers = jobs > 0 ? static_cast<size_t>(jobs)
                                    : std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    // Both vectors get their full size before a thread starts and are not resized while threads
    // run. Each worker writes only the elements of the seed it took, so no lock is needed.
    std::vector<balance::SeedPlay> runs(count);
    std::vector<std::atomic<double>> progress(count);
    for (auto& p : progress) p.store(0.0);
    std::atomic<size_t> next{0};
    // One thread per worker takes the next seed until none is left; each seed has its own run.
    auto work = [&] {
        // The atomic increment hands each index to one worker only. Seeds count from 1, so runs[0]
        // holds seed 1 and its log is seed-1.log.
        for (size_t i = next++; i < count; i = next++) {
            const uint64_t seed = i + 1;
            const std::string logPath = (fs::path(out) / "logs" / fmt::format("seed-{}.log", seed)).string();
            // Opening with "w" empties the log an earlier run left under the same name.
            auto log = std::make_shared<FileSink>(std::fopen(logPath.c_str(), "w"));
            runs[i] = balance::PlaySeed(play, seed, &progress[i], log);
        }
    };
    app::ProgressBar bar(io.err, play.seconds * static_cast<double>(count));
    {
        std::vector<std::thread> threads;
        for (size_t w = 0; w < std::min(workers, count); ++w) threads.emplace_back(work);
        // The bar counts every seed's game time; a seed that ends early counts as done.
        while (bar.drawing()) {
            double done = 0.0;
            // Relaxed loads are enough for a sum that is only drawn; the results themselves are
            // read after the joins.
            for (const auto& p : progress) done += p.load(std::memory_order_relaxed);
            bar.Update(done);
            if (done >= play.seconds * static_cast<double>(count)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // When the bar is not drawing, the loop above is skipped and all the waiting happens here.
        // The joins also make the workers' writes to runs visible to this thread, and destroying a
        // thread that was not joined would end the program.
        for (std::thread& t : threads) t.join();
    }
    bar.Finish();

    // Runs are looked at in seed order, so the lowest failing seed is named whichever failed first
    // in time. Its exit code becomes the command's, and no report is written.
    for (const balance::SeedPlay& run : runs) {
        if (run.exitCode == 0) continue;
        std::fprintf(io.err, "fizzwright balance: seed %llu: %s\n", static_cast<unsigned long long>(run.seed),
                     run.error.c_str());
        return run.exitCode;
    }

    balance::ReportInput report;
    report.dir = out;
    report.bot = balance::BotName(bot);
    report.hours = hours;
    // Has to come before the move on the next line, which hands the runs to the report; from there
    // on only report.runs may be used.
    report.broken = balance::CheckBounds(bounds, runs);
    report.runs = std::move(runs);
    std::string writeError, note;
    if (!balance::WriteReport(report, writeError, note)) {
        std::fprintf(io.err, "fizzwright balance: %s\n", writeError.c_str());
        return app::kExitFailed;
    }
    // wallMs is added up over the seeds, so the printed speed is that of one seed, not of all
    // workers together: 108000 s played in a summed 54 s gives 2000x.
    double wallMs = 0.0, played = 0.0;
    for (const balance::SeedPlay& run : report.runs) {
        wallMs += run.wallMs;
        played += run.seconds;
    }
    std::fprintf(io.out, "Played %zu seeds with the %s bot: %s of game time in %.1f s of CPU (%.0fx real time)\n",
                 report.runs.size(), report.bot.c_str(), balance::Clock(played).c_str(), wallMs / 1000.0,
                 wallMs > 0 ? played * 1000.0 / wallMs : 0.0);
    for (const balance::RestaurantTable& table : balance::BuildTables(report.runs)) {
        // The empty string printed with a width pads the name to 40 columns, matching the two
        // spaces and 38 columns of the rows below. "restaurant1" gets 29 spaces; a name over 40
        // gets none.
        std::fprintf(io.out, "%s%*s %9s %9s %9s  seeds\n", table.name.c_str(),
                     std::max(0, 40 - static_cast<int>(table.name.size())), "", "min", "median", "max");
        for (const balance::TableRow& row : table.rows) {
            // Sorts a copy, so that the first and last elements are the minimum and maximum.
            std::vector<double> v = row.values;
            std::sort(v.begin(), v.end());
            const auto cell = [&](double x) { return row.isTime ? balance::Clock(x) : fmt::format("{:.0f}", x); };
            // An even count takes the mean of the two middle values: 10, 20, 30, 40 gives 25. The
            // 0 for an empty row is never printed, as the row shows "-" instead.
            const double median = v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0);
            std::fprintf(io.out, "  %-38s %9s %9s %9s  %zu/%zu\n", row.label.c_str(), v.empty() ? "-" : cell(v.front()).c_str(),
                         v.empty() ? "-" : cell(median).c_str(), v.empty() ? "-" : cell(v.back()).c_str(), v.size(),
                         report.runs.size());
        }
    }
    // The report has been written by now, so a note does not change the exit code.
    if (!note.empty()) std::fprintf(io.err, "fizzwright balance: %s\n", note.c_str());
    std::fprintf(io.out, "Report: %s\n", (fs::path(out) / "report.html").string().c_str());
    if (report.broken.empty()) {
        std::fprintf(io.out, "Every pacing bound holds.\n");
        return 0;
    }
    // Broken bounds fail the command only after the report and tables are out, so a script can go
    // by the exit code and still have the report to look into.
    for (const std::string& line : report.broken) std::fprintf(io.out, "broken bound: %s\n", line.c_str());
    return app::kExitFailed;
}

}  // namespace fizz::cli

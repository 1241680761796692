// The balance report's files. The plots are gnuplot's: the report writes the data and a script
// with relative names only, and runs gnuplot in the output folder without a shell, so no folder
// or scene name ever becomes part of a command or of the script's quoted strings.
#include "BalanceReport.h"

#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

// Turns finished runs into a report folder. WriteReport first writes runs.csv and the data files,
// then the script from PlotScript, then runs gnuplot, and last builds the Markdown and HTML side
// by side from the tables of BuildTables. That order matters: the script reads the data files, and
// the pages show images only when gnuplot succeeded. WriteReport and PlotScript share nothing but
// file name patterns and column positions, so a change to either must be made in both. A failed
// write ends the report and leaves the files already written; a failed gnuplot only fills the
// note.
extern char** environ;

namespace fizz::balance {

namespace fs = std::filesystem;

namespace {

// BuildTables makes one income row per entry and pairs rows with entries by index. The row labels
// print minutes without decimals.
const double kIncomeMinutes[] = {5, 15, 30, 60};

// Restaurant names come from scene file names; in file names of the report only plain letters,
// digits, '-' and '_' are kept.
std::string Safe(const std::string& name) {
    std::string out;
    // The cast is needed because isalnum is undefined for negative char values. In the C locale
    // each byte of a UTF-8 letter becomes its own underscore.
    for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    // An empty name still gives a stem, so no file name starts with the hyphen that follows it.
    return out.empty() ? "_" : out;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""".
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Works one character at a time, so the ampersand of an entity just added is not escaped again.
// Single quotes pass unchanged, so attributes filled with this text must use double quotes.
std::string Html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Takes a copy because sorting would reorder the caller's values. The list must not be empty, or
// the index n / 2 - 1 wraps around. An even count averages the middle two: 10, 40, 20, 30 gives
// 25.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string Cell(const TableRow& row, double v) {
    return row.isTime ? Clock(v) : fmt::format("{:.0f}", v);
}

// Holds finished text rather than numbers, so the Markdown and the HTML table show the same
// figures.
struct Figures {
    std::string min, median, max, seeds;
};

// The seeds figure sets the values found against all runs passed in: 3/5 means that two of five
// runs have no value for this row.
Figures Summarize(const TableRow& row, size_t seedCount) {
    Figures f;
    f.seeds = fmt::format("{}/{}", row.values.size(), seedCount);
    // Must come before the figures below: min_element would return the end iterator, and Median
    // needs at least one value.
    if (row.values.empty()) {
        f.min = f.median = f.max = "-";
        return f;
    }
    f.min = Cell(row, *std::min_element(row.values.begin(), row.values.end()));
    f.median = Cell(row, Median(row.values));
    f.max = Cell(row, *std::max_element(row.values.begin(), row.values.end()));
    return f;
}

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check flushes the buffer, so a full disk shows up as a failure here. A
    // file that could not be opened is caught by the same check.
    out.close();
    if (!out) {
        error = fmt::format("{} cannot be written", path.string());
        return false;
    }
    return true;
}

// Runs `gnuplot plots.gp` in `dir` and waits for it. False with `note` when it is missing or fails.
bool RunGnuplot(const fs::path& dir, std::string& note) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order added. The folder change comes first so
    // that plots.log lands in the output folder, and stderr is duplicated last so that it follows
    // stdout into the log.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "plots.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // Writable arrays, because argv takes char* and a string literal is const.
    char program[] = "gnuplot";
    char script[] = "plots.gp";
    char* argv[] = {program, script, nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and returns the error number itself instead of setting errno.
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        note = "the plots were not drawn: gnuplot is not installed (scripts/setup balance installs it)";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is tried again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code has meaning only after a normal exit, hence the order of the tests; a child
    // killed by a signal counts as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        note = fmt::format("the plots were not all drawn: gnuplot failed (see {})", (dir / "plots.log").string());
        return false;
    }
    return true;
}

std::string PlotScript(const std::vector<RestaurantTable>& tables, const std::vector<SeedPlay>& runs) {
    // The separator has to match the commas WriteReport puts in the data files. Settings stay in
    // force from one plot to the next.
    std::string gp =
        "# Written by fizzwright balance; run in this folder: gnuplot plots.gp\n"
        "set terminal pngcairo size 1000,520 font 'sans,10'\n"
        "set datafile separator ','\n"
        "set key outside right top\n"
        "set grid\n";
    for (const RestaurantTable& table : tables) {
        const std::string r = Safe(table.name);
        std::vector<std::string> money, income;
        for (const SeedPlay& run : runs) {
            // A seed that never reached this restaurant has no data file to plot.
            bool played = false;
            for (const RestaurantPlay& p : run.restaurants) played = played || p.name == table.name;
            if (!played) continue;
            const std::string data = fmt::format("data/{}-seed-{}.csv", r, run.seed);
            const std::string events = fmt::format("data/{}-events-seed-{}.csv", r, run.seed);
            // Each run adds three entries, so size / 3 + 1 gives its line and both its markers one
            // colour: sizes 0 to 2 give 1, sizes 3 to 5 give 2. The + 1 on the money lets a zero
            // balance appear on the log scale.
            money.push_back(fmt::format("'{}' using ($1/60):($2+1) with lines lw 1.5 lc {} title 'seed {}'", data,
                                        money.size() / 3 + 1, run.seed));
            // NaN makes gnuplot skip the point, so only rows with mark 1 are drawn here and only
            // mark 2 in the next entry.
            money.push_back(fmt::format("'{}' using ($1/60):($3==1?$2+1:NaN) with points pt 7 ps 0.35 lc {} notitle", events,
                                        money.size() / 3 + 1));
            money.push_back(fmt::format("'{}' using ($1/60):($3==2?$2+1:NaN) with points pt 5 ps 0.9 lc {} notitle", events,
                                        money.size() / 3 + 1));
            // Income is column 3 of the samples but column 4 of the events, where column 3 holds
            // the mark.
            income.push_back(fmt::format("'{}' using ($1/60):($3+1) with lines lw 1.5 lc {} title 'seed {}'", data,
                                         income.size() / 3 + 1, run.seed));
            income.push_back(fmt::format("'{}' using ($1/60):($3==1?$4+1:NaN) with points pt 7 ps 0.35 lc {} notitle", events,
                                         income.size() / 3 + 1));
            income.push_back(fmt::format("'{}' using ($1/60):($3==2?$4+1:NaN) with points pt 5 ps 0.9 lc {} notitle", events,
                                         income.size() / 3 + 1));
        }
        // Puts each entry on its own script line; the backslash continues the plot command.
        const auto join = [](const std::vector<std::string>& parts) {
            std::string s;
            for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", \\\n     " : "") + parts[i];
            return s;
        };
        // The entry list is not empty, since a table exists only for a restaurant that one of
        // these same runs played.
        gp += fmt::format(
            "\nset output '{0}-money.png'\n"
            "set title '{0}: money over time (dots: upgrades, squares: unlocks)'\n"
            "set xlabel 'minutes of play'\nset ylabel 'money (log scale)'\nset logscale y\n"
            "plot {1}\n",
            r, join(money));
        // Sets no scale of its own: the log scale is still on from the money plot.
        gp += fmt::format(
            "\nset output '{0}-income.png'\n"
            "set title '{0}: income per minute (dots: upgrades, squares: unlocks)'\nset xlabel 'minutes of play'\nset ylabel 'money per minute (log scale)'\n"
            "plot {1}\n",
            r, join(income));
        // Each gap counts as 1 in a bin five seconds wide, placed at the bin's centre: 12 s falls
        // in 10 to 15 and is drawn at 12.5. The log scale goes off first because the axis starts
        // at zero, and the last lines undo the fill, offsets and range so they do not carry over
        // to the next restaurant.
        gp += fmt::format(
            "\nset output '{0}-waits.png'\n"
            "set title '{0}: waits between purchases, all seeds'\nset xlabel 'seconds between two purchases'\n"
            "set ylabel 'purchases'\nunset logscale y\nset yrange [0:*]\nset offsets 0, 0, graph 0.08, 0\nbinwidth = 5\nbin(x) = binwidth * floor(x / binwidth) + binwidth / 2.0\n"
            "set boxwidth binwidth * 0.9\nset style fill solid 0.6\n"
            "plot 'data/{0}-gaps.csv' using (bin($1)):(1.0) smooth freq with boxes lc 3 notitle\n"
            "set style fill empty\nset offsets 0, 0, 0, 0\nset autoscale y\n",
            r);
    }
    return gp;
}

}  // namespace

std::string Clock(double seconds) {
    // Rounds before splitting into units, so 59.6 becomes 1:00 and not 0:60. Negative times show
    // as 0:00.
    const long long s = std::llround(std::max(0.0, seconds));
    if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::vector<RestaurantTable> BuildTables(const std::vector<SeedPlay>& runs) {
    std::vector<std::string> order;
    for (const SeedPlay& run : runs)
        for (const RestaurantPlay& p : run.restaurants)
            if (std::find(order.begin(), order.end(), p.name) == order.end()) order.push_back(p.name);
    std::vector<RestaurantTable> tables;
    for (const std::string& name : order) {
        RestaurantTable table;
        table.name = name;
        // Each row takes values only from seeds that have them, so rows of one table can differ in
        // length.
        TableRow first{"first purchase", true, {}}, finished{"finished", true, {}},
            left{"moved on", true, {}}, wait{"longest wait with nothing affordable", true, {}};
        std::map<std::string, std::vector<double>> unlocks;  // by id
        std::vector<TableRow> income;
        for (double m : kIncomeMinutes) income.push_back(TableRow{fmt::format("money per minute at {:.0f} min", m), false, {}});
        for (const SeedPlay& run : runs) {
            for (const RestaurantPlay& p : run.restaurants) {
                if (p.name != name) continue;
                if (p.firstPurchase) first.values.push_back(*p.firstPurchase);
                if (p.finished) finished.values.push_back(*p.finished);
                if (p.left) left.values.push_back(*p.left);
                // Has a value for every seed that played here, zero if it never had to wait.
                wait.values.push_back(p.longestWait);
                for (const PlayEvent& e : p.events)
                    if (e.kind == "unlock") unlocks[e.id].push_back(e.second);
                // A seed that left before the given minute has no value and is left out rather
                // than counted as zero.
                for (size_t i = 0; i < income.size(); ++i)
                    if (auto v = p.IncomePerMinuteAt(kIncomeMinutes[i])) income[i].values.push_back(*v);
                break;  // a restaurant played again later counts once, as first played
            }
        }
        table.rows.push_back(first);
        // Unlock rows follow their median time, with equal times ordered by id. An id enters the
        // map only together with a time, so Median never gets an empty list.
        std::vector<std::pair<double, std::string>> byTime;
        for (const auto& [id, times] : unlocks) byTime.emplace_back(Median(times), id);
        std::sort(byTime.begin(), byTime.end());
        for (const auto& [t, id] : byTime) table.rows.push_back(TableRow{"unlock " + id, true, unlocks[id]});
        table.rows.push_back(finished);
        table.rows.push_back(left);
        table.rows.push_back(wait);
        for (TableRow& row : income) table.rows.push_back(std::move(row));
        tables.push_back(std::move(table));
    }
    return tables;
}

bool WriteReport(const ReportInput& input, std::string& error, std::string& note) {
    const fs::path dir(input.dir);
    std::error_code ec;
    // Making the subfolder makes the output folder too. Existing folders are no error, so a report
    // can be written over an earlier one.
    fs::create_directories(dir / "data", ec);
    if (ec) {
        error = fmt::format("the folder {} cannot be made ({})", (dir / "data").string(), ec.message());
        return false;
    }
    const std::vector<RestaurantTable> tables = BuildTables(input.runs);

    std::string csv = "seed,second,restaurant,kind,id,money\n";
    // Lists every play, repeats included, in seconds of the whole run: an event 12.5 s into a
    // restaurant started at 600 s is written as 612.500.
    for (const SeedPlay& run : input.runs)
        for (const RestaurantPlay& p : run.restaurants)
            for (const PlayEvent& e : p.events)
                csv += fmt::format("{},{:.3f},{},{},{},{}\n", run.seed, p.startSecond + e.second, CsvField(p.name),
                                   CsvField(e.kind), CsvField(e.id), e.money);
    if (!WriteFile(dir / "runs.csv", csv, error)) return false;

    // The plots' data: samples (second, money, income per minute), events (second, money, 1 for
    // an upgrade or 2 for an unlock) and the gaps between purchases of all seeds.
    for (const RestaurantTable& table : tables) {
        std::string gaps;
        for (const SeedPlay& run : input.runs) {
            for (const RestaurantPlay& p : run.restaurants) {
                if (p.name != table.name) continue;
                std::string samples, events;
                for (const Sample& s : p.samples) samples += fmt::format("{:.1f},{},{:.0f}\n", s.second, s.money, s.incomePerMinute);
                for (const PlayEvent& e : p.events) {
                    // Other kinds, such as start, finish and leave, get 0 and no marker.
                    const int mark = e.kind == "unlock" ? 2 : (e.kind == "upgrade" || e.kind == "shop") ? 1 : 0;
                    if (!mark) continue;
                    // A marker sits on the lines where they were just before the purchase, at the
                    // top of the saw-tooth rather than at the balance left after paying.
                    auto after = std::upper_bound(p.samples.begin(), p.samples.end(), e.second,
                                                  [](double t, const Sample& s) { return t < s.second; });
                    // The search finds the first sample later than the purchase, so the one before
                    // it is wanted: with samples at 0, 5 and 10 s, a purchase at 7.2 s uses the
                    // one at 5 s. It relies on samples being in time order; with none early
                    // enough, zeros are used.
                    const Sample before = after == p.samples.begin() ? Sample{} : *(after - 1);
                    events += fmt::format("{:.1f},{},{},{:.0f}\n", e.second, before.money, mark, before.incomePerMinute);
                }
                if (events.empty()) events = "0,0,0,0\n";  // gnuplot refuses an empty file
                for (double g : p.purchaseGaps) gaps += fmt::format("{:.2f}\n", g);
                const std::string r = Safe(table.name);
                if (!WriteFile(dir / "data" / fmt::format("{}-seed-{}.csv", r, run.seed), samples, error) ||
                    !WriteFile(dir / "data" / fmt::format("{}-events-seed-{}.csv", r, run.seed), events, error))
                    return false;
                // Keeps to the first play, as BuildTables does; a second one would overwrite the
                // files, whose names hold only restaurant and seed.
                break;
            }
        }
        if (gaps.empty()) gaps = "0\n";
        if (!WriteFile(dir / "data" / (Safe(table.name) + "-gaps.csv"), gaps, error)) return false;
    }
    if (!WriteFile(dir / "plots.gp", PlotScript(tables, input.runs), error)) return false;
    // The result does not fail the report; it only decides whether images are linked below.
    const bool plotted = RunGnuplot(dir, note);

    const std::string title = fmt::format("Balance: {} seeds, {} bot, up to {:g} h of play", input.runs.size(), input.bot, input.hours);
    std::string md = "# " + title + "\n\n";
    std::string html = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>" + Html(title) +
                       "</title>\n<style>body{font-family:sans-serif;margin:2em;max-width:1000px}"
                       "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:3px 8px}"
                       "td{text-align:right}td:first-child{text-align:left}.broken{color:#b00}</style></head>\n<body>\n<h1>" +
                       Html(title) + "</h1>\n";
    if (input.broken.empty()) {
        md += "Every pacing bound holds.\n\n";
        html += "<p>Every pacing bound holds.</p>\n";
    } else {
        md += "Broken bounds:\n\n";
        html += "<p class=\"broken\">Broken bounds:</p>\n<ul class=\"broken\">\n";
        for (const std::string& line : input.broken) {
            md += "- " + line + "\n";
            html += "<li>" + Html(line) + "</li>\n";
        }
        md += "\n";
        html += "</ul>\n";
    }
    for (const RestaurantTable& table : tables) {
        md += "## " + table.name + "\n\n| | min | median | max | seeds |\n|---|---|---|---|---|\n";
        html += "<h2>" + Html(table.name) + "</h2>\n<table><tr><th></th><th>min</th><th>median</th><th>max</th><th>seeds</th></tr>\n";
        for (const TableRow& row : table.rows) {
            const Figures f = Summarize(row, input.runs.size());
            md += fmt::format("| {} | {} | {} | {} | {} |\n", row.label, f.min, f.median, f.max, f.seeds);
            // Only the label needs escaping, as the figures consist of digits, colons, slashes and
            // dashes.
            html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", Html(row.label),
                                f.min, f.median, f.max, f.seeds);
        }
        html += "</table>\n";
        md += "\n";
        if (plotted) {
            const std::string r = Safe(table.name);
            // These suffixes must match the output names set in PlotScript.
            for (const char* plot : {"money", "income", "waits"}) {
                md += fmt::format("![{0} {1}]({0}-{1}.png)\n", r, plot);
                html += fmt::format("<p><img src=\"{}-{}.png\" alt=\"{} {}\"></p>\n", r, plot, Html(table.name), plot);
            }
            md += "\n";
        }
    }
    html += "<p>Times are m:ss of play since the restaurant opened; every event of every seed is in "
            "<a href=\"runs.csv\">runs.csv</a>.</p>\n</body></html>\n";
    md += "Times are m:ss of play since the restaurant opened; every event of every seed is in runs.csv.\n";
    // If the Markdown file fails, the HTML is not tried, so the error names the first failure.
    return WriteFile(dir / "report.md", md, error) && WriteFile(dir / "report.html", html, error);
}

}  // namespace fizz::balance

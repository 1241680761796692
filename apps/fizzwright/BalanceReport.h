// fizzwright balance: what the runs are written as: runs.csv (one row per event), report.md and
// report.html (a table per restaurant, min / median / max over the seeds) and the plots, drawn by
// gnuplot run as a program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BalanceRun.h"

namespace fizz::balance {

// One row of a restaurant's table: a figure per seed that reached it.
struct TableRow {
    std::string label;
    bool isTime = true;  // m:ss; otherwise a number
    std::vector<double> values;  // one per seed that reached it
};

struct RestaurantTable {
    std::string name;
    std::vector<TableRow> rows;
};

// The tables of every restaurant played by any seed, in the order first played.
std::vector<RestaurantTable> BuildTables(const std::vector<SeedPlay>& runs);

// "1:05:03", "4:07", "0:22".
std::string Clock(double seconds);

struct ReportInput {
    std::string dir;
    std::string bot;
    double hours = 0.0;
    std::vector<SeedPlay> runs;
    std::vector<std::string> broken;  // the broken bounds' lines
};

// Writes runs.csv, the data files, report.md and report.html; the plots when gnuplot is there.
// False with `error` set when a file cannot be written; `note` says when the plots are missing.
bool WriteReport(const ReportInput& input, std::string& error, std::string& note);

}  // namespace fizz::balance

// fizzwright save check|export|import|restore: looking after a save without the game. None of
// them writes over a save: check and export only read, import and restore move the earlier
// file aside, and all refuse a save that a running game holds.
#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Commands.h"
#include "SaveDocument.h"
#include "engine/core/Console.h"
#include "engine/prefs/sqlite/PrefsFile.h"
#include "engine/prefs/sqlite/SaveBackups.h"
#include "engine/prefs/sqlite/SaveFiles.h"
#include "engine/prefs/sqlite/SaveLock.h"
#include "engine/prefs/sqlite/SqliteCalls.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

namespace fizz::cli {

namespace {

using nlohmann::json;
using Status = prefsfile::Contents::Status;

// Carries out the save subcommands on a save file that the game itself need not open. Save picks
// the option set for the subcommand, ParseSaveArgs turns the arguments into a SaveArgs, and one of
// Check, Export, Import or Restore does the work and returns the exit code. Import and Restore
// share an order that must be kept: first prove the source usable, then test that no running game
// holds the save, then move the old file aside, and only then write.
struct SaveArgs {
    std::string file;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string error;
};

// Stops at the first error, because the loop condition tests `error`, so at most one message comes
// back. `from` skips the subcommand name. The two sets decide which options take a value and which
// stand alone; the caller must test `error` before using the rest.
SaveArgs ParseSaveArgs(const std::vector<std::string>& args, size_t from, const std::set<std::string>& valueOptions,
                       const std::set<std::string>& flagOptions) {
    SaveArgs out;
    for (size_t i = from; i < args.size() && out.error.empty(); ++i) {
        const std::string& a = args[i];
        if (valueOptions.count(a) != 0) {
            // A next argument that begins with "--" is taken for another option, so "--to
            // --overwrite" is a missing value, not a file of that name. The ++i in the branch
            // below consumes the value so the loop does not see it again.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                out.error = a + " needs a value";
            } else if (!out.values.emplace(a, args[++i]).second) {
                out.error = a + " is given twice";
            }
        } else if (flagOptions.count(a) != 0) {
            if (!out.flags.insert(a).second) out.error = a + " is given twice";
        } else if (a.rfind("--", 0) == 0 || !out.file.empty()) {
            // Reached by an unknown option and by a second file name. A name with a single dash,
            // such as -x, still passes as FILE.
            out.error = fmt::format("unexpected argument \"{}\"", a);
        } else {
            out.file = a;
        }
    }
    if (out.error.empty() && out.file.empty()) out.error = "FILE is missing";
    return out;
}

// `sub` is empty when no valid subcommand was given, which also drops the space before it in the
// message.
int BadArguments(const Output& io, const std::string& sub, const std::string& why) {
    std::fprintf(io.err, "fizzwright save%s%s: %s\n", sub.empty() ? "" : " ", sub.c_str(), why.c_str());
    PrintUsage(io.err);
    return 2;
}

// Reads a save without ever writing it; `db` stays open for further reads.
prefsfile::Contents ReadOnly(const std::string& file, sqlitecalls::Connection& db, bool fullCheck) {
    return prefsfile::ReadOnlyFile(file, db, nullptr, fullCheck);
}

// A save without this table makes Prepare fail, which is read as no rows. The names below must
// keep the order of the selected columns, with set_aside_at as column 4.
std::vector<json> SetAsideRows(sqlite3* db) {
    std::vector<json> rows;
    sqlitecalls::Statement stmt;
    if (sqlitecalls::Prepare(db, "SELECT key, type, value, reason, set_aside_at FROM prefs_set_aside", stmt) != SQLITE_OK)
        return rows;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        json row;
        const char* names[] = {"key", "type", "value", "reason"};
        for (int c = 0; c < 4; ++c) {
            const std::string text = sqlitecalls::ColumnString(stmt.get(), c);
            try {
                // dump() is called for its exception: it throws on text that is not UTF-8.
                // Catching that here, one column at a time, keeps such a row from making the dump
                // of the whole document throw in Export.
                row[names[c]] = json(text).dump().empty() ? json() : json(text);
            } catch (const json::exception&) {
                row[names[c]] = "(not text)";
            }
        }
        row["set_aside_at"] = sqlite3_column_int64(stmt.get(), 4);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces whatever the path held. On failure `reason` is set, and the file may be left partly
// written.
bool WriteText(const std::string& path, const std::string& text, std::string& reason) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk may show only now. The stream must be tested
    // after this; the same test also catches a file that never opened.
    out.close();
    if (!out) reason = "it could not be written";
    return static_cast<bool>(out);
}

// Returns true when the caller must stop, with the message already printed. The holder's process
// is named only if the lock gives it.
bool RefuseIfInUse(const Output& io, const std::string& sub, const std::string& file) {
    std::string holder;
    if (!SaveLock::InUse(file, &holder)) return false;
    std::fprintf(io.err, "fizzwright save %s: %s is open in a running copy of the game%s; close it first\n", sub.c_str(),
                 file.c_str(), holder.empty() ? "" : fmt::format(" (process {})", holder).c_str());
    return true;
}

// Keeps going after a problem so that one run lists as many as it can. Findings go to io.out,
// since they are the result of the command, and a single one makes the exit code 1.
int Check(const SaveArgs& a, const Output& io) {
    if (!savefiles::Exists(a.file)) {
        std::fprintf(io.out, "%s: there is no such file\n", a.file.c_str());
        return 1;
    }
    // Declared out here because the integrity check below runs again on the connection that the
    // read leaves open.
    sqlitecalls::Connection db;
    const prefsfile::Contents c = ReadOnly(a.file, db, true);
    int problems = 0;
    const auto problem = [&](const std::string& text) {
        std::fprintf(io.out, "%s: %s\n", a.file.c_str(), text.c_str());
        ++problems;
    };
    switch (c.status) {
        case Status::Unavailable:
            problem("cannot be read right now: " + c.reason);
            break;
        case Status::Damaged:
            problem("damaged: " + c.reason);
            // Other kinds of damage have no further lines to fetch, and the connection may be null
            // when the file could not be opened.
            if (db && c.reason.rfind("integrity check", 0) == 0) {
                // The full check gives one line per fault; the first is in the reason already.
                sqlitecalls::Statement stmt;
                if (sqlitecalls::Prepare(db.get(), "PRAGMA integrity_check(100)", stmt) == SQLITE_OK) {
                    bool first = true;
                    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
                        if (!first) problem("damaged: integrity check: " + sqlitecalls::ColumnString(stmt.get(), 0));
                        first = false;
                    }
                }
            }
            break;
        case Status::Empty:
            problem("holds no prefs (an empty database)");
            break;
        case Status::Read:
            // A newer format is counted as a problem, but the row checks below still run.
            if (c.Newer()) {
                problem(fmt::format("written by a newer version of the game (format {}; this build writes {}): "
                                    "the game opens it read-only",
                                    c.version, prefsfile::kSchemaVersion));
            }
            for (const prefsfile::BadRow& row : c.badRows) {
                problem(fmt::format("row '{}' cannot be read: {}", row.shownKey, row.reason));
            }
            // Rows set aside long ago still count, so a save that loads well can end with exit
            // code 1.
            if (c.setAsideRows > 0) {
                problem(fmt::format("{} row(s) were set aside by an earlier load (table {}; see save export)",
                                    c.setAsideRows, prefsfile::kSetAsideTable));
            }
            break;
    }
    // Outside the switch, so the backups are examined even when the save itself is damaged or
    // empty.
    for (const backups::Info& b : backups::List(a.file)) {
        if (!b.good) problem(fmt::format("backup {} ({}) is not usable: {}", b.number, b.path, b.reason));
    }
    // Being in use is only mentioned in the summary; it does not add to the problems or change the
    // exit code.
    std::string holder;
    const bool inUse = SaveLock::InUse(a.file, &holder);
    std::fprintf(io.out, "%s: %zu values, %d problem(s)%s\n", a.file.c_str(), c.values.size(), problems,
                 inUse ? fmt::format("; open in a running copy of the game{}", holder.empty() ? "" : " (process " + holder + ")").c_str() : "");
    return problems == 0 ? 0 : 1;
}

// Refuses only unreadable and damaged saves. An empty database passes and gives a document with no
// values.
int Export(const SaveArgs& a, const Output& io) {
    sqlitecalls::Connection db;
    const prefsfile::Contents c = ReadOnly(a.file, db, false);
    if (c.status == Status::Unavailable || c.status == Status::Damaged) {
        std::fprintf(io.err, "fizzwright save export: %s cannot be read (%s)\n", a.file.c_str(), c.reason.c_str());
        return 1;
    }
    std::vector<json> setAside = db ? SetAsideRows(db.get()) : std::vector<json>{};
    // Rows that this read could not use join those set aside earlier, so the document shows them
    // too. They carry only a key and a reason.
    for (const prefsfile::BadRow& row : c.badRows) setAside.push_back({{"key", row.shownKey}, {"reason", row.reason}});
    const std::string text = SaveToDocument(c.values, setAside).dump(2) + "\n";
    // Without --to, nothing but the document is printed to io.out, so the output can be piped
    // straight into a file.
    const auto to = a.values.find("--to");
    if (to == a.values.end()) {
        std::fputs(text.c_str(), io.out);
        return 0;
    }
    std::string reason;
    if (!WriteText(to->second, text, reason)) {
        std::fprintf(io.err, "fizzwright save export: %s: %s\n", to->second.c_str(), reason.c_str());
        return 1;
    }
    std::fprintf(io.out, "Exported %zu values of %s to %s\n", c.values.size(), a.file.c_str(), to->second.c_str());
    return 0;
}

// Parses and checks the whole document before it looks at the target, so a bad document leaves the
// existing save untouched.
int Import(const SaveArgs& a, const Output& io) {
    const auto from = a.values.find("--from");
    if (from == a.values.end()) return BadArguments(io, "import", "--from DOC.json is required");
    std::ifstream in(from->second, std::ios::binary);
    if (!in) {
        std::fprintf(io.err, "fizzwright save import: %s cannot be opened\n", from->second.c_str());
        return 1;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        std::fprintf(io.err, "fizzwright save import: %s: not JSON (%s)\n", from->second.c_str(), e.what());
        return 1;
    }
    std::map<std::string, PrefsValue> values;
    std::vector<std::string> problems;
    // One bad row refuses the whole document; all the problems found are listed, and none of the
    // good rows are written.
    if (!SaveFromDocument(doc, values, problems)) {
        for (const std::string& p : problems) std::fprintf(io.err, "%s: %s\n", from->second.c_str(), p.c_str());
        return 1;
    }
    std::string movedTo;
    if (savefiles::Exists(a.file)) {
        if (a.flags.count("--overwrite") == 0) {
            std::fprintf(io.err, "fizzwright save import: %s exists; add --overwrite to replace it (it is moved aside, "
                                 "not deleted)\n",
                         a.file.c_str());
            return 1;
        }
        // Has to come before MoveAside, or the file would be moved away under a running game.
        if (RefuseIfInUse(io, "import", a.file)) return 1;
        std::string reason;
        if (!savefiles::MoveAside(a.file, "replaced", movedTo, reason)) {
            std::fprintf(io.err, "fizzwright save import: %s could not be moved aside (%s); nothing was changed\n",
                         a.file.c_str(), reason.c_str());
            return 1;
        }
    }
    // The store reports trouble through a console. Capturing its lines lets them be printed to
    // io.err and decide the exit code.
    Console console;
    auto capture = std::make_shared<CaptureSink>();
    console.AddSink(capture);
    {
        // The inner block closes the store before the captured lines are read, so anything logged
        // while it closes is included.
        SqlitePrefsStore store(a.file, console);
        if (!store.IsDurable()) {
            for (const std::string& line : capture->lines) std::fprintf(io.err, "%s\n", line.c_str());
            std::fprintf(io.err, "fizzwright save import: %s could not be written\n", a.file.c_str());
            return 1;
        }
        for (const auto& [key, value] : values) {
            // A value holds exactly one of the three types, so just one of these tests succeeds.
            if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
        }
        store.Commit();
    }
    for (const std::string& line : capture->lines) std::fprintf(io.err, "%s\n", line.c_str());
    std::fprintf(io.out, "Imported %zu values into %s%s\n", values.size(), a.file.c_str(),
                 movedTo.empty() ? "" : fmt::format(" (the earlier save was moved to {})", movedTo).c_str());
    // A single captured line gives exit code 1, even though the summary above has been printed.
    return capture->lines.empty() ? 0 : 1;
}

// Without --backup this only lists the backups and changes nothing. With it, the chosen backup is
// checked first, then the lock, and only then is the current save moved.
int Restore(const SaveArgs& a, const Output& io) {
    const std::vector<backups::Info> found = backups::List(a.file);
    const auto which = a.values.find("--backup");
    if (which == a.values.end()) {
        if (found.empty()) {
            std::fprintf(io.out, "%s has no backups\n", a.file.c_str());
            return 1;
        }
        for (const backups::Info& b : found) {
            std::fprintf(io.out, "%d  %s  %s\n", b.number, backups::ShowTime(b.madeAt).c_str(),
                         b.good ? fmt::format("{} values", b.values).c_str() : ("not usable: " + b.reason).c_str());
        }
        std::fprintf(io.out, "restore one with: fizzwright save restore %s --backup N\n", a.file.c_str());
        return 0;
    }
    const backups::Info* chosen = nullptr;
    for (const backups::Info& b : found) {
        // Compared as text, so "02" does not select backup 2 and a word needs no number parsing.
        // `chosen` points into `found`, which must stay unchanged while it is used.
        if (std::to_string(b.number) == which->second) chosen = &b;
    }
    // An unknown number is a bad argument and gives 2, while a known but unusable backup gives 1.
    if (chosen == nullptr) {
        return BadArguments(io, "restore", fmt::format("--backup {} is not one of the backups of {}", which->second, a.file));
    }
    if (!chosen->good) {
        std::fprintf(io.err, "fizzwright save restore: backup %d is not usable (%s)\n", chosen->number, chosen->reason.c_str());
        return 1;
    }
    if (RefuseIfInUse(io, "restore", a.file)) return 1;
    std::string movedTo, reason;
    // With no current save the move is skipped and `movedTo` stays empty, which the messages below
    // use to leave out its path.
    if (savefiles::Exists(a.file) && !savefiles::MoveAside(a.file, "before-restore", movedTo, reason)) {
        std::fprintf(io.err, "fizzwright save restore: %s could not be moved aside (%s); nothing was changed\n",
                     a.file.c_str(), reason.c_str());
        return 1;
    }
    // The old save is not moved back if the copy fails, so the message has to say where it now is.
    if (!backups::CopyInto(chosen->path, a.file, reason)) {
        std::fprintf(io.err, "fizzwright save restore: backup %d could not be copied (%s)%s\n", chosen->number,
                     reason.c_str(), movedTo.empty() ? "" : fmt::format("; the save is at {}", movedTo).c_str());
        return 1;
    }
    std::fprintf(io.out, "Restored backup %d (made %s, %zu values) into %s%s\n", chosen->number,
                 backups::ShowTime(chosen->madeAt).c_str(), chosen->values, a.file.c_str(),
                 movedTo.empty() ? "" : fmt::format("; the earlier save was moved to {}", movedTo).c_str());
    return 0;
}

}  // namespace

// The option sets differ by subcommand, so --overwrite is refused by everything but import. Parse
// errors are handled before any command runs, and since unknown names return early, the last line
// can only mean restore.
int Save(const std::vector<std::string>& args, const Output& io) {
    if (args.empty()) return BadArguments(io, "", "a subcommand is required: check, export, import or restore");
    const std::string& sub = args[0];
    SaveArgs parsed;
    if (sub == "check") {
        parsed = ParseSaveArgs(args, 1, {}, {});
    } else if (sub == "export") {
        parsed = ParseSaveArgs(args, 1, {"--to"}, {});
    } else if (sub == "import") {
        parsed = ParseSaveArgs(args, 1, {"--from"}, {"--overwrite"});
    } else if (sub == "restore") {
        parsed = ParseSaveArgs(args, 1, {"--backup"}, {});
    } else {
        return BadArguments(io, "", fmt::format("unknown subcommand \"{}\"", sub));
    }
    if (!parsed.error.empty()) return BadArguments(io, sub, parsed.error);
    if (sub == "check") return Check(parsed, io);
    if (sub == "export") return Export(parsed, io);
    if (sub == "import") return Import(parsed, io);
    return Restore(parsed, io);
}

}  // namespace fizz::cli

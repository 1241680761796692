// The usage text, printed on request and after any bad argument.
#include <cstdio>

#include "Commands.h"

namespace fizz::cli {

// Simulate and Validate call this with their error stream, right after the line that names the bad
// argument and before they return kExitBadArguments. The stream is a parameter so that the same
// text can go elsewhere. The text is kept by hand: an option added to a command's ParseArguments
// list does not appear here by itself, and a changed default must be changed here too, such as
// scene 0, seed 0 and ads none in Simulate.
void PrintUsage(std::FILE* to) {
    // The pieces are joined by the compiler into one string, so each must end in its own \n or two
    // lines run together. That string is also the format of fprintf, with no values after it: a
    // percent sign in the text has to be written twice, so "50%" would be "50%%" here. Brackets
    // mark what may be left out and a bar separates choices; --seconds stands outside the brackets
    // because Simulate refuses to run without it.
    std::fprintf(to,
                 "usage:\n"
                 "  fizzwright validate [--game PATH]\n"
                 "      Loads every scene of the game's scene list and reports every error.\n"
                 "  fizzwright simulate [--scene N] --seconds S [--seed K] [--save FILE [--fresh] | --user-save]\n"
                 "                      [--json] [--autoplay] [--ads watch|skip|none]\n"
                 "                      [--frame-times FILE] [--game PATH]\n"
                 "      Runs the game headless for S seconds of game time with no player input, on a\n"
                 "      fresh temporary prefs store unless told otherwise, from scene N (default 0, the\n"
                 "      loading scene, which opens the restaurant played last).\n"
                 "      --seed K     seeds the game's random numbers (default 0)\n"
                 "      --save FILE  plays on the prefs store FILE (created when missing)\n"
                 "      --fresh      a new empty store (the default; with --save: FILE must not exist yet)\n"
                 "      --user-save  plays on the player's own prefs store\n"
                 "      --json       end with one line of JSON with the run's figures\n"
                 "      --autoplay   buy station upgrades as a player would: tap a controller whose arrow\n"
                 "                   shows, then press the panel's buy button\n"
                 "      --frame-times FILE  write each frame's cost as CSV (frame,us,allocs,cpu_us)\n"
                 "      --ads MODE   rewarded ads the bot asks for about every 60 s: watch (to the\n"
                 "                   reward), skip (closed before it) or none (the default: never)\n"
                 "  fizzwright balance [--seeds N] [--hours H] [--bot greedy|thrifty|ads] [--out DIR]\n"
                 "                     [--jobs J] [--game PATH]\n"
                 "      The bot plays the chain from a fresh save for seeds 1 to N (default 10) for up to\n"
                 "      H hours of game time each (default 3), several seeds at once (J, default one per\n"
                 "      core); writes report.html, report.md, plots and runs.csv to DIR (default\n"
                 "      build/balance) and exits with 1 when a bound of the game's pacing.json breaks.\n"
                 "      --bot greedy   buys whatever it can as soon as it can (the default)\n"
                 "      --bot thrifty  saves for the purchase that adds the most revenue per coin\n"
                 "      --bot ads      the greedy bot, watching every rewarded ad it is offered\n"
                 "  fizzwright save check FILE\n"
                 "      Reports every problem of a save (and of its backups) without changing it.\n"
                 "  fizzwright save export FILE [--to DOC.json]\n"
                 "      Writes every value of a save as a JSON document (to standard output by default).\n"
                 "  fizzwright save import FILE --from DOC.json [--overwrite]\n"
                 "      Makes a save from a document; an existing FILE is replaced only with --overwrite\n"
                 "      (and then moved aside, not deleted).\n"
                 "  fizzwright save restore FILE [--backup N]\n"
                 "      Lists the save's backups, or restores backup N (the save is moved aside first).\n"
                 "  --game PATH names the game.json (or its folder) to use (default: content/game.json).\n");
}

}  // namespace fizz::cli

// How long a close takes while an operator cooks. Each case is cooked once
// to its end in a fresh session and timed, up to a cap; then it is cooked
// in nine fresh sessions, each closed (zvCloseSession) at k/10 of that time,
// and the time each close took is printed. A close over 1 s is SLOW. A cook
// that fails counts like any other: it is timed to its failure. A cook still
// running at the cap is closed there, and the cap stands as its time. A case
// whose cook takes under half a second is printed with its time and not
// closed: a close can take no longer than the rest of the cook and its
// teardown. Run by hand, like the benchmarks (scripts/bench.sh sweep).
//
//   zorvan_close_sweep [--ops a,b,...] [--sources s,...] [--cases TEXT] [--parms JSON]
//                      [--no-ints] [--no-generators] [--shard K/N] [--cap 30]
//                      [--at 0.5,1,2,4] [--memory-gb 6] [--list] [--sources-info]
//
// The cases: every operator over every source (each input fed the same
// source) at its defaults, and with each integer parameter at the top of its
// range (its strict maximum when that clamps, else its range maximum; one
// without a range maximum is left out), one at a time ("op source
// parm=value"); and every generator in each entry of its primitive-type and
// connectivity menus, its size parameters doubled from a modest start until
// the cook fails or passes the cap, then the gap halved: the largest size
// that cooked and the smallest that did not are the cases. The address space
// is limited (--memory-gb, 6 by default), and so are those sizes.
// --parms gives the chosen operators parameters (a JSON object) in place of
// their defaults, and each chosen generator one case with them in place of
// the size search (the file reader needs {"file": PATH}). --cases keeps the
// cases whose name contains TEXT; --shard K/N runs every N-th of them from
// the K-th; --at closes at those seconds into the cook instead; --list names
// the cases without cooking; --sources-info prints each source's counts.
#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cases.h"
#include "generators.h"
#include "runner.h"
#include "sources.h"

namespace {

using namespace zv::sweep;

constexpr double kSlow = 1;
constexpr double kShortest = 0.5;

std::vector<std::string> split(const char* text) {
    std::vector<std::string> out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        if (comma > 0) {
            out.emplace_back(rest.substr(0, comma));
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return out;
}

struct Options {
    Selection selection;
    std::vector<double> moments;  // empty: nine moments over each cook
    double cap = 30;
    double memoryGb = 6;
    bool list = false;
    bool sourcesInfo = false;
    std::string program;
};

// A case as run, with its worst close.
struct Row {
    Case c;
    Family family;
    double worst = -1;  // below 0: not closed
};

class Sweep {
public:
    Sweep(const Options& options, FILE* out) : options_(options), out_(out) {}

    void header() const {
        std::fprintf(out_, "%-64s %10s", "case", "cook");
        if (options_.moments.empty()) {
            for (int k = 1; k <= 9; ++k) {
                std::fprintf(out_, " %6.1fT", k / 10.0);
            }
        } else {
            for (const double m : options_.moments) {
                std::fprintf(out_, " %6.3gs", m);
            }
        }
        std::fprintf(out_, " %7s\n", "worst");
        std::fflush(out_);
    }

    void run(const Unit& unit) {
        if (unit.sizes.empty()) {
            runCase(unit.c, unit.family, nullptr);
        } else {
            search(unit);
        }
    }

    void summary() const {
        std::fprintf(out_, "\nworst close per operator, then per generator (s; '-': no case was closed):\n");
        for (const bool generators : {false, true}) {
            std::vector<std::string> seen;
            for (const Row& row : rows_) {
                if ((row.family == Family::kGenerator) != generators ||
                    std::find(seen.begin(), seen.end(), row.c.op) != seen.end()) {
                    continue;
                }
                seen.push_back(row.c.op);
                const Row* worst = nullptr;
                for (const Row& other : rows_) {
                    if (other.c.op == row.c.op && (!worst || other.worst > worst->worst)) {
                        worst = &other;
                    }
                }
                if (worst->worst < 0) {
                    std::fprintf(out_, "  %-24s %8s\n", row.c.op.c_str(), "-");
                } else {
                    std::fprintf(out_, "  %-24s %8.3f  %s%s\n", row.c.op.c_str(), worst->worst,
                                 worst->c.name.c_str(), worst->worst > kSlow ? "  SLOW" : "");
                }
            }
        }
        std::fprintf(out_, "\nSLOW cases, each with the command that runs it alone:\n");
        for (const Row& row : rows_) {
            if (row.worst > kSlow) {
                std::fprintf(out_, "  %-64s %8.3f\n    %s\n", row.c.name.c_str(), row.worst,
                             command(row).c_str());
            }
        }
        std::fflush(out_);
    }

private:
    // Cooks the unit's sizes, doubling, until a cook fails, passes the cap
    // or does not load, then halves the gap between the largest size that
    // cooked and the first that did not until it is a sixteenth of the
    // former: a doubled size has four times the elements of a grid, and the
    // largest that fits lies between. The two sizes are run as cases.
    void search(const Unit& unit) {
        std::fprintf(out_, "%s: size search:", unit.c.name.c_str());
        std::fflush(out_);
        int cooked = 0;
        Cook cookedCook;
        int stopped = 0;
        Cook stoppedCook;
        const auto step = [&](int size) {
            const Cook cook = cookThrough(sized(unit, size), options_.cap);
            std::fprintf(out_, " %d %s;", size, cookCell(cook).c_str());
            std::fflush(out_);
            if (cook.end == Cook::End::kDone) {
                cooked = size;
                cookedCook = cook;
            } else {
                stopped = size;
                stoppedCook = cook;
            }
            return cook.end == Cook::End::kDone;
        };
        for (int size = unit.start; size > 0 && step(size);) {
            size = size <= INT32_MAX / 2 ? size * 2 : 0;
        }
        while (cooked > 0 && stopped > 0 && stopped - cooked > std::max(cooked / 16, 1) &&
               stoppedCook.end != Cook::End::kNotLoaded) {
            step(cooked + (stopped - cooked) / 2);
        }
        std::fprintf(out_, " chosen: %d and %d\n", cooked, stopped);
        std::fflush(out_);
        if (cooked > 0) {
            runCase(sized(unit, cooked), unit.family, &cookedCook);
        }
        if (stopped > 0 && stoppedCook.end != Cook::End::kNotLoaded) {
            runCase(sized(unit, stopped), unit.family, &stoppedCook);
        }
    }

    static std::string cookCell(const Cook& cook) {
        char cell[64];
        switch (cook.end) {
            case Cook::End::kDone:
                std::snprintf(cell, sizeof cell, "%.3fs", cook.seconds);
                break;
            case Cook::End::kFailed:
                std::snprintf(cell, sizeof cell, "failed after %.3fs: ", cook.seconds);
                return cell + cook.message;
            case Cook::End::kCapped:
                std::snprintf(cell, sizeof cell, "capped at %.0fs", cook.seconds);
                break;
            case Cook::End::kNotLoaded:
                return "did not load: " + cook.message;
        }
        return cell;
    }

    // The closes at `moments`, until one finds the cook ended.
    struct Closes {
        std::string cells;
        double worst = -1;
        Close ended;  // kNotLoaded: none ended
    };

    static Closes closeAll(const Case& c, const std::vector<double>& moments) {
        Closes out;
        char cell[32];
        for (const double m : moments) {
            const Close close = out.ended.end == Close::End::kNotLoaded ? closeAt(c, m) : Close{};
            if (close.end == Close::End::kClosed && out.ended.end == Close::End::kNotLoaded) {
                std::snprintf(cell, sizeof cell, " %7.3f", close.seconds);
                out.worst = std::max(out.worst, close.seconds);
            } else {
                std::snprintf(cell, sizeof cell, " %7s", "-");
                if (close.end == Close::End::kEnded) {
                    out.ended = close;
                }
            }
            out.cells += cell;
        }
        return out;
    }

    // One line: the cook's time, the closes, the worst; `measured` is the
    // cook already timed, if any. A cook that ends before a moment (the
    // first cook of a size in a process is the slowest: its memory is new)
    // is timed again by that end, up to twice, and its nine closes start over.
    void runCase(const Case& c, Family family, const Cook* measured) {
        std::fprintf(out_, "%-64s", c.name.c_str());
        std::fflush(out_);
        Row row{c, family};
        std::string notes;
        char note[96];
        Closes closes;
        if (options_.moments.empty()) {
            const Cook cook = measured ? *measured : cookThrough(c, options_.cap);
            if (cook.end == Cook::End::kNotLoaded) {
                std::fprintf(out_, " did not load: %s\n", cook.message.c_str());
                std::fflush(out_);
                return;
            }
            if (cook.end == Cook::End::kFailed) {
                notes += "  failed: " + cook.message;
            } else if (cook.end == Cook::End::kCapped) {
                std::snprintf(note, sizeof note, "  capped, closed there in %.3fs", cook.capClose);
                notes += note;
                row.worst = cook.capClose;
            }
            double time = cook.seconds;
            for (int round = 0; time >= kShortest; ++round) {
                std::vector<double> moments;
                for (int k = 1; k <= 9; ++k) {
                    moments.push_back(time * k / 10);
                }
                closes = closeAll(c, moments);
                row.worst = std::max(row.worst, closes.worst);
                if (closes.ended.end == Close::End::kNotLoaded || round == 2) {
                    break;
                }
                std::snprintf(note, sizeof note, "  timed at %.3fs first", time);
                notes += note;
                time = closes.ended.seconds;
            }
            if (time < kShortest) {
                notes += "  not closed: under 0.5s";
            }
            std::fprintf(out_, " %9.3fs", time);
        } else {
            closes = closeAll(c, options_.moments);
            row.worst = closes.worst;
            if (closes.ended.end == Close::End::kEnded) {
                std::snprintf(note, sizeof note, "  ended at %.3fs", closes.ended.seconds);
                notes += note + (closes.ended.message.empty() ? "" : ", failed: " + closes.ended.message);
            }
            std::fprintf(out_, " %10s", "");
        }
        std::fprintf(out_, "%s", closes.cells.c_str());
        if (row.worst >= 0) {
            std::fprintf(out_, " %7.3f%s", row.worst, row.worst > kSlow ? "  SLOW" : "");
        }
        std::fprintf(out_, "%s\n", notes.c_str());
        std::fflush(out_);
        rows_.push_back(std::move(row));
    }

    std::string command(const Row& row) const {
        std::string cmd = options_.program + " --ops " + row.c.op;
        if (row.family == Family::kGenerator) {
            cmd += " --no-ints";
        } else {
            cmd += " --sources " + row.c.source + " --no-ints --no-generators";
        }
        if (row.c.parms != "{}") {
            cmd += " --parms '" + row.c.parms + "'";
        }
        char flag[64];
        if (options_.cap != 30) {
            std::snprintf(flag, sizeof flag, " --cap %g", options_.cap);
            cmd += flag;
        }
        if (options_.memoryGb != 6) {
            std::snprintf(flag, sizeof flag, " --memory-gb %g", options_.memoryGb);
            cmd += flag;
        }
        for (size_t i = 0; i < options_.moments.size(); ++i) {
            std::snprintf(flag, sizeof flag, "%s%g", i ? "," : " --at ", options_.moments[i]);
            cmd += flag;
        }
        return cmd;
    }

    const Options& options_;
    FILE* out_;
    std::vector<Row> rows_;
};

void listCases(const CaseList& list, FILE* out) {
    int counts[3] = {};
    for (const Unit& unit : list.units) {
        ++counts[static_cast<int>(unit.family)];
        std::string line = unit.c.name;
        for (size_t i = 0; i < unit.sizes.size(); ++i) {
            line +=
                (i ? ", " : "  (size search from " + std::to_string(unit.start) + ": ") + unit.sizes[i].name;
        }
        std::fprintf(out, "%s%s\n", line.c_str(), unit.sizes.empty() ? "" : ")");
    }
    std::fprintf(out,
                 "%zu units: %d at defaults, %d at the top of an integer parameter, %d of generators "
                 "(%d integer parameters without a range maximum left out)\n",
                 list.units.size(), counts[0], counts[1], counts[2], list.unbounded);
}

bool parse(int argc, char** argv, Options& o) {
    o.program = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : "";
        if (arg == "--list") {
            o.list = true;
        } else if (arg == "--sources-info") {
            o.sourcesInfo = true;
        } else if (arg == "--no-ints") {
            o.selection.tops = false;
        } else if (arg == "--no-generators") {
            o.selection.generators = false;
        } else if (!hasValue) {
            return false;
        } else {
            ++i;
            if (arg == "--ops") {
                o.selection.ops = split(value);
            } else if (arg == "--sources") {
                o.selection.sources = split(value);
            } else if (arg == "--cases") {
                o.selection.text = value;
            } else if (arg == "--parms") {
                o.selection.parms = value;
            } else if (arg == "--shard") {
                if (std::sscanf(value, "%d/%d", &o.selection.shard, &o.selection.shards) != 2 ||
                    o.selection.shards < 1 || o.selection.shard < 0 ||
                    o.selection.shard >= o.selection.shards) {
                    return false;
                }
            } else if (arg == "--cap") {
                o.cap = std::atof(value);
            } else if (arg == "--at") {
                for (const std::string& m : split(value)) {
                    o.moments.push_back(std::atof(m.c_str()));
                }
                std::sort(o.moments.begin(), o.moments.end());
            } else if (arg == "--memory-gb") {
                o.memoryGb = std::atof(value);
            } else {
                return false;
            }
        }
    }
    return o.cap > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--ops a,b] [--sources s,t] [--cases TEXT] [--parms JSON] [--no-ints] "
                     "[--no-generators] [--shard K/N] [--cap 30] [--at 0.5,1,2,4] [--memory-gb 6] [--list] "
                     "[--sources-info]\n",
                     argv[0]);
        return 2;
    }
    if (options.memoryGb > 0) {
        const auto bytes = static_cast<rlim_t>(options.memoryGb * 1024 * 1024 * 1024);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    // The engine writes its session notices to standard output; the table
    // goes to the stream that standard output was.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    if (!out || !std::freopen("/dev/null", "w", stdout)) {
        return 1;
    }
    if (options.sourcesInfo) {
        for (const Source& s : sources()) {
            if (options.selection.sources.empty() ||
                std::find(options.selection.sources.begin(), options.selection.sources.end(), s.name) !=
                    options.selection.sources.end()) {
                std::fprintf(out, "%-10s %s\n", s.name, sourceCounts(s.name).c_str());
                std::fflush(out);
            }
        }
        return 0;
    }
    const CaseList list = caseList(options.selection);
    if (options.list) {
        listCases(list, out);
        return 0;
    }
    Sweep sweep(options, out);
    sweep.header();
    for (const Unit& unit : list.units) {
        sweep.run(unit);
    }
    sweep.summary();
    return 0;
}

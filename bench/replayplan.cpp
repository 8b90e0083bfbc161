/*
 * Compares the trees before and after a run and derives the steps that lead from one to the other.
 * Moves are found by looking up an old file's inode, size and date among the files new under their
 * path; the other changes follow from comparing what a path held before and after. Reads and
 * renames are spread over the journal rounds, the remaining changes come next, and directory syncs
 * end the plan. The plan can then be counted, or turned into text and back.
 */
#include "replayplan.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

namespace {

constexpr const char *JOURNAL = "Garvelin.jnl";
constexpr std::uint64_t JOURNAL_BYTES_PER_TICK = 128;

using Identity = std::tuple<std::uint64_t, std::uint64_t, std::int64_t>;

// A rename keeps inode, size and date; a new file that got a freed inode number has a new date.
Identity identity(const TreeEntry &entry) {
    return {entry.inode, entry.size, entry.mtimens};
}

std::string parent(const std::string &path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool istick(const std::string &path) {
    // For a shorter path size() - 4 would wrap round and substr would throw.
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    // Setting bit 0x20 lowers ASCII letters and leaves the dot as it is, so X.TIC counts too.
    std::transform(end.begin(), end.end(), end.begin(), [](char c) { return c | 0x20; });
    return end == ".tic";
}

// Compares the inode but not size or date, so a file that grew in place is still the same file
// here; planreplay checks those two later and gives it an update.
bool samefile(const TreeState &tree, const std::string &path, const TreeEntry &entry) {
    auto there = tree.find(path);
    return there != tree.end() && !there->second.directory && there->second.inode == entry.inode;
}

ReplayStep makestep(ReplayStep::Kind kind, const std::string &path, const std::string &target = "",
                    std::uint64_t size = 0, std::uint64_t oldsize = 0, bool durable = false) {
    ReplayStep step;
    step.kind = kind;
    step.path = path;
    step.target = target;
    step.size = size;
    step.oldsize = oldsize;
    step.durable = durable;
    return step;
}

} // namespace

std::vector<ReplayStep> planreplay(const TreeState &before, const TreeState &after,
                                   const ReplayInputs &inputs) {
    std::vector<ReplayStep> plan;
    // The root is in from the start, as the journal is made and removed there. Being a set, it
    // yields one sync per directory however many steps touch it.
    std::set<std::string> touched{"."};
    // A rename changes two directories, so the parents of both path and target are noted.
    auto add = [&](ReplayStep step) {
        touched.insert(parent(step.path));
        if (!step.target.empty())
            touched.insert(parent(step.target));
        plan.push_back(step);
    };

    // Skips `add`, because reading a file leaves its directory unchanged.
    for (const std::string &file : inputs.readonly)
        plan.push_back(makestep(ReplayStep::read, file));
    // Keeps the order of `after`, in which a parent must come before its child for mkdir to
    // succeed.
    for (const auto &[path, entry] : after)
        if (entry.directory && !before.contains(path))
            add(makestep(ReplayStep::makedirectory, path));

    // Files that are new under their path: moved there, or written.
    std::map<Identity, std::string> arrivals;
    for (const auto &[path, entry] : after)
        if (!entry.directory && !samefile(before, path, entry))
            arrivals[identity(entry)] = path;

    std::vector<ReplayStep> reads, renames, later;
    std::set<std::string> sources, targets;
    for (const auto &[path, entry] : before) {
        if (entry.directory || samefile(after, path, entry))
            continue;
        // A file replaced by a rename onto its name needs no step of its own.
        auto moved = arrivals.find(identity(entry));
        // Gone for good: the file did not arrive under another path, and nothing took over its old
        // one.
        bool removed = moved == arrivals.end() && !after.contains(path);
        if ((moved != arrivals.end() && istick(path)) || removed)
            reads.push_back(makestep(ReplayStep::read, path));
        if (moved != arrivals.end()) {
            renames.push_back(makestep(ReplayStep::rename, path, moved->second));
            sources.insert(path);
            targets.insert(moved->second);
        } else if (removed) {
            later.push_back(makestep(ReplayStep::remove, path));
        }
    }
    for (const auto &[path, entry] : after) {
        if (entry.directory || targets.contains(path))
            continue;
        // A name whose old file moved away holds a new file.
        auto old = sources.contains(path) ? before.end() : before.find(path);
        bool unsynced = std::find(inputs.unsynced.begin(), inputs.unsynced.end(), path) !=
                            inputs.unsynced.end() ||
                        entry.size == 0;
        // No old file means a creation, and another inode means the name was replaced, which is a
        // rewrite. The same inode with a new size or date is an update; an unchanged file gets no
        // step.
        if (old == before.end())
            later.push_back(makestep(ReplayStep::create, path, "", entry.size, 0, !unsynced));
        else if (old->second.inode != entry.inode)
            later.push_back(makestep(ReplayStep::rewrite, path, "", entry.size));
        else if (old->second.size != entry.size || old->second.mtimens != entry.mtimens)
            later.push_back(
                makestep(ReplayStep::update, path, "", entry.size, old->second.size, !unsynced));
    }
    // Rewrites first, then creations, updates and removals, as the run's end does them.
    std::stable_sort(later.begin(), later.end(),
                     [](const ReplayStep &a, const ReplayStep &b) { return a.kind < b.kind; });

    // Rounds up: 150 ticks at 149 a round give 298 / 149 = 2 rounds, with journal writes of 19072
    // and 128 bytes. A run without ticks still gets one round, and one write of 128 bytes.
    // `roundsize` must not be 0.
    long rounds = std::max(1L, (inputs.ticks + inputs.roundsize - 1) / inputs.roundsize);
    add(makestep(ReplayStep::openjournal, JOURNAL));
    for (long round = 0; round < rounds; ++round) {
        long inround = std::min(inputs.roundsize, inputs.ticks - round * inputs.roundsize);
        plan.push_back(
            makestep(ReplayStep::journal, JOURNAL, "",
                     static_cast<std::uint64_t>(std::max(1L, inround)) * JOURNAL_BYTES_PER_TICK));
        auto share = [&](const std::vector<ReplayStep> &steps) {
            // Five steps over two rounds split into 0 to 2 and 2 to 5. Each end is the next start
            // and the last end is the full size, so no step is lost or doubled.
            std::size_t from = steps.size() * static_cast<std::size_t>(round) / rounds;
            std::size_t to = steps.size() * static_cast<std::size_t>(round + 1) / rounds;
            for (std::size_t i = from; i < to; ++i)
                add(steps[i]);
        };
        share(reads);
        share(renames);
    }
    for (const ReplayStep &step : later)
        add(step);
    // The journal goes only after all other changes are made, and the syncs follow it so that they
    // cover its removal too.
    plan.push_back(makestep(ReplayStep::closejournal, JOURNAL));
    for (const std::string &directory : touched)
        plan.push_back(makestep(ReplayStep::syncdirectory, directory));
    return plan;
}

ReplayCounts countreplay(const std::vector<ReplayStep> &plan) {
    ReplayCounts counts;
    for (const ReplayStep &step : plan) {
        // A rewrite reads the old file as well, so it counts under reads, rewrites and syncs. The
        // renames that publish temporaries and the removal of the journal are not in the counts.
        counts.reads += step.kind == ReplayStep::read || step.kind == ReplayStep::rewrite;
        counts.renames += step.kind == ReplayStep::rename;
        counts.rewrites += step.kind == ReplayStep::rewrite;
        counts.creates += step.kind == ReplayStep::create;
        counts.removes += step.kind == ReplayStep::remove;
        counts.syncs +=
            step.kind == ReplayStep::journal || step.kind == ReplayStep::rewrite ||
            step.kind == ReplayStep::syncdirectory ||
            ((step.kind == ReplayStep::create || step.kind == ReplayStep::update) && step.durable);
    }
    return counts;
}

// An empty target is written as "-", since parseplan splits at whitespace and a missing field
// would shift the later ones. Moving a/x.tic to b/x.tic gives the fields 4, a/x.tic, b/x.tic, 0,
// 0, 0.
std::string plantext(const std::vector<ReplayStep> &plan) {
    std::string text;
    for (const ReplayStep &step : plan)
        text += std::to_string(step.kind) + '\t' + step.path + '\t' +
                (step.target.empty() ? "-" : step.target) + '\t' + std::to_string(step.size) +
                '\t' + std::to_string(step.oldsize) + '\t' + (step.durable ? "1" : "0") + '\n';
    return text;
}

bool parseplan(const std::string &text, std::vector<ReplayStep> &plan) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int kind = -1, durable = 0;
        ReplayStep step;
        // The range check needs `read` to stay the first kind and `syncdirectory` the last.
        // Reordering the kinds also changes the meaning of stored plans and the sort in
        // planreplay.
        if (!(fields >> kind >> step.path >> step.target >> step.size >> step.oldsize >> durable) ||
            kind < ReplayStep::read || kind > ReplayStep::syncdirectory)
            return false;
        step.kind = static_cast<ReplayStep::Kind>(kind);
        if (step.target == "-")
            step.target.clear();
        step.durable = durable != 0;
        // Steps are added as they are parsed, so after a bad line `plan` still holds those before
        // it.
        plan.push_back(step);
    }
    return true;
}

/*
 * Parses a stored plan, changes into the point system and carries out the steps one by one with
 * direct system calls, stopping at the first that fails. Rewrites and synced creations go through
 * a temporary that is synced and renamed into place, while updates and unsynced files are written
 * where they lie. The journal descriptor passes from step to step, so a plan has to open the
 * journal before it writes or closes it.
 */
#include "replayfloor.h"

#include "rawio.h"
#include "replayplan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns false so that a caller can end a condition with `|| fail(...)`; errno must still be that
// of the failed call.
bool fail(const std::string &what) {
    std::fprintf(stderr, "replay: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

// Writes full buffers and then the rest: 150000 bytes go out as 65536, 65536 and 18928. A size of
// 0 writes nothing and succeeds.
bool writefiller(int fd, std::uint64_t size) {
    static const std::string filler(RAW_BUFFER, 'x');
    while (size > 0) {
        std::size_t piece = size < RAW_BUFFER ? static_cast<std::size_t>(size) : RAW_BUFFER;
        if (!writeall(fd, filler.data(), piece))
            return false;
        size -= piece;
    }
    return true;
}

bool readfile(const std::string &path) {
    return readthrough(path, rawbuffer, RAW_BUFFER) || fail("read " + path);
}

// Stays in the file's own directory, as rename cannot cross file systems: Lists/a.txt gives
// Lists/.replay-new, a bare a.txt gives .replay-new. One fixed name is enough because the steps
// run in turn and publish renames it away.
std::string temporaryfor(const std::string &path) {
    std::size_t slash = path.rfind('/');
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".replay-new";
}

// Ends a temporary: fdatasync, close, rename over `path`.
bool publish(int out, const std::string &temporary, const std::string &path) {
    // The data must be on disk before the rename, or a crash could leave the final name on a file
    // with missing contents.
    bool ok = ::fdatasync(out) == 0;
    // close stands first in the condition so that it runs even after a failed sync.
    ok = ::close(out) == 0 && ok;
    if (!ok)
        return fail("write " + temporary);
    return ::rename(temporary.c_str(), path.c_str()) == 0 || fail("rename " + temporary);
}

// The old bytes into a temporary beside the file, grown with filler or cut to the new size.
bool rewrite(const std::string &path, std::uint64_t size) {
    std::string temporary = temporaryfor(path);
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("open " + path);
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return fail("create " + temporary);
    }
    std::uint64_t copied = 0;
    bool ok = true;
    // With 100000 old bytes and a new size of 100200, the reads give 65536 and 34464 bytes and
    // writefiller adds 200. With a new size of 50000, the first read keeps 50000 and the second
    // keeps 0, so the old file is still read to its end.
    for (ssize_t got; ok && (got = ::read(in, rawbuffer, RAW_BUFFER)) != 0;) {
        ok = got > 0;
        std::uint64_t keep =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(got), size - copied);
        ok = ok && writeall(out, rawbuffer, static_cast<std::size_t>(keep));
        copied += keep;
    }
    ::close(in);
    ok = ok && writefiller(out, size - copied);
    if (!ok) {
        ::close(out);
        return fail("copy " + path);
    }
    return publish(out, temporary, path);
}

bool create(const ReplayStep &step) {
    if (!step.durable) {
        int out = ::open(step.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out < 0)
            return fail("create " + step.path);
        bool ok = writefiller(out, step.size);
        return (::close(out) == 0 && ok) || fail("write " + step.path);
    }
    std::string temporary = temporaryfor(step.path);
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return fail("create " + temporary);
    if (!writefiller(out, step.size)) {
        ::close(out);
        return fail("write " + temporary);
    }
    return publish(out, temporary, step.path);
}

// Appends what a file grew by, or writes it anew in place when it did not grow.
bool update(const ReplayStep &step) {
    int out = ::open(step.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return fail("open " + step.path);
    // Growth from 300 to 500 bytes seeks to 300 and writes 200; a change from 500 to 300 writes
    // 300 from the start, and ftruncate cuts off the rest.
    bool grew = step.size > step.oldsize;
    bool ok = ::lseek(out, grew ? static_cast<off_t>(step.oldsize) : 0, SEEK_SET) >= 0 &&
              writefiller(out, grew ? step.size - step.oldsize : step.size) &&
              ::ftruncate(out, static_cast<off_t>(step.size)) == 0 &&
              (!step.durable || ::fdatasync(out) == 0);
    return (::close(out) == 0 && ok) || fail("update " + step.path);
}

// Names live in the directory, so syncing a file's data does not make its rename or removal
// durable; that takes an fsync of the directory itself.
bool syncdirectory(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail("open " + path);
    bool ok = ::fsync(fd) == 0;
    return (::close(fd) == 0 && ok) || fail("fsync " + path);
}

} // namespace

bool runreplay(const std::string &root, const std::string &planfile) {
    std::ifstream in(planfile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ReplayStep> plan;
    if (!in || !parseplan(text.str(), plan)) {
        std::fprintf(stderr, "replay: %s is no plan\n", planfile.c_str());
        return false;
    }
    // Comes after the plan is read, so a relative `planfile` counts from the starting directory,
    // while the paths in the steps count from the root.
    if (::chdir(root.c_str()) != 0)
        return fail("chdir " + root);
    int journal = -1;
    for (const ReplayStep &step : plan) {
        bool ok = true;
        switch (step.kind) {
        case ReplayStep::read:
            ok = readfile(step.path);
            break;
        case ReplayStep::makedirectory:
            ok = ::mkdir(step.path.c_str(), 0755) == 0 || fail("mkdir " + step.path);
            break;
        case ReplayStep::openjournal:
            journal = ::open(step.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            ok = journal >= 0 || fail("create " + step.path);
            break;
        case ReplayStep::journal:
            ok = (writefiller(journal, step.size) && ::fdatasync(journal) == 0) ||
                 fail("write " + step.path);
            break;
        case ReplayStep::rename:
            ok = ::rename(step.path.c_str(), step.target.c_str()) == 0 ||
                 fail("rename " + step.path);
            break;
        case ReplayStep::rewrite:
            ok = rewrite(step.path, step.size);
            break;
        case ReplayStep::create:
            ok = create(step);
            break;
        case ReplayStep::update:
            ok = update(step);
            break;
        case ReplayStep::remove:
            ok = ::unlink(step.path.c_str()) == 0 || fail("remove " + step.path);
            break;
        case ReplayStep::closejournal:
            ok = (::close(journal) == 0 && ::unlink(step.path.c_str()) == 0) ||
                 fail("remove " + step.path);
            break;
        case ReplayStep::syncdirectory:
            ok = syncdirectory(step.path);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

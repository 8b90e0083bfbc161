/*
 * Turns strace output into a list of FsChange records while replaying them on a FileTree.
 * readchanges feeds the lines in order to a ChangeReader: parseline splits a line, follow picks
 * the handler for the call, and the handler builds a change for emit, which applies it with
 * applychange and then appends it. The order matters, since handlers look up names, file numbers
 * and sizes in the tree as the earlier calls left it, and descriptors in a table filled by earlier
 * opens and dups.
 */
#include "support/fschanges.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

// Some of these, such as copy_file_range, sendfile and pwritev, have no handler in
// ChangeReader::follow. Tracing them makes a successful one raise a TraceError there instead of
// passing unnoticed. The reads and lseek are needed because they move the offset at which a later
// write lands.
const char *const STRACE_CHANGE_CALLS =
    "open,openat,creat,close,dup,dup2,dup3,fcntl,read,readv,lseek,write,pwrite64,writev,"
    "pwritev,pwritev2,ftruncate,truncate,fallocate,copy_file_range,sendfile,splice,rename,"
    "renameat,renameat2,link,linkat,unlink,unlinkat,mkdir,mkdirat,rmdir,fsync,fdatasync,"
    "sync,syncfs,utimensat";

std::vector<std::string> FsChange::directories() const {
    std::vector<std::string> touched{parentpath(path)};
    if (kind == rename && parentpath(target) != touched[0])
        touched.push_back(parentpath(target));
    return touched;
}

namespace {

bool haschildren(const FileTree &tree, const std::string &directory) {
    // Takes the first name that sorts at or after `directory` with a slash added. The slash
    // matters: /r/a-b sorts between /r/a and /r/a/x but is no child of /r/a.
    auto first = tree.names.lower_bound(directory + "/");
    return first != tree.names.end() && first->first.rfind(directory + "/", 0) == 0;
}

} // namespace

// Changes of data go by file number alone, so they work on a file that has no name. Changes of
// names make their checks before they touch the tree, which is how a refusal leaves it unaltered.
bool applychange(FileTree &tree, const FsChange &change) {
    auto parentthere = [&](const std::string &path) { return tree.isdirectory(parentpath(path)); };
    switch (change.kind) {
    case FsChange::write: {
        std::string &bytes = tree.files[change.file].bytes;
        std::size_t end = static_cast<std::size_t>(change.offset) + change.bytes.size();
        // A write past the end fills the gap with zero bytes: 3 bytes at offset 10 of a 4-byte
        // file grow it to 13, with zeros at 4 to 9.
        if (bytes.size() < end)
            bytes.resize(end, '\0');
        bytes.replace(static_cast<std::size_t>(change.offset), change.bytes.size(), change.bytes);
        return true;
    }
    case FsChange::truncate:
        tree.files[change.file].bytes.resize(static_cast<std::size_t>(change.offset), '\0');
        return true;
    case FsChange::settime:
        tree.files[change.file].mtime = change.offset;
        return true;
    case FsChange::syncfile:
    case FsChange::syncdir:
    case FsChange::syncall:
        return true;
    case FsChange::create:
    case FsChange::link:
        if (!parentthere(change.path) || tree.names.count(change.path))
            return false;
        tree.names[change.path] = TreeEntry{false, change.file};
        // Adds an empty file for a new number but leaves the data of a known one, so a link keeps
        // what was written before it.
        tree.files[change.file];
        return true;
    case FsChange::rename:
        // The name must still lead to the file the change was recorded for. File 0 is refused
        // explicitly, because fileat also gives 0 for a missing name.
        if (tree.fileat(change.path) != change.file || change.file == 0 ||
            !parentthere(change.target) || tree.isdirectory(change.target))
            return false;
        // A file already at the target loses this name, but its data stay in `files` for other
        // names or open descriptors.
        tree.names[change.target] = tree.names[change.path];
        tree.names.erase(change.path);
        return true;
    case FsChange::unlink:
        if (change.file == 0 || tree.fileat(change.path) != change.file)
            return false;
        tree.names.erase(change.path);
        return true;
    case FsChange::mkdir:
        if (!parentthere(change.path) || tree.names.count(change.path))
            return false;
        tree.names[change.path] = TreeEntry{true, 0};
        return true;
    case FsChange::rmdir:
        if (!tree.isdirectory(change.path) || haschildren(tree, change.path))
            return false;
        tree.names.erase(change.path);
        return true;
    }
    return false;
}

namespace {

constexpr long AT_FDCWD_NUMBER = -100;

// One line of strace's output: the call, its arguments as printed, and its result.
struct TracedCall {
    std::string name;
    std::vector<std::string> args;
    long result = -1;
    std::string resultpath; // the path strace shows with a returned descriptor
};

// The bytes of a text printed with -xx escapes.
std::string unescape(const std::string &text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Takes an escape only when all four characters are there: \x41 becomes A, while one cut
        // off at the end of the text is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bytes += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The quoted string of `arg` that opens at `open`, unescaped; `close` becomes where it ends.
std::string quotedat(const std::string &arg, std::size_t open, std::size_t &close) {
    close = open == std::string::npos ? open : arg.find('"', open + 1);
    if (close == std::string::npos)
        throw TraceError("no string in " + arg.substr(0, 80));
    // strace puts dots after a string it has shortened. The remaining bytes are not in the trace,
    // so the write could not be replayed.
    if (arg.compare(close + 1, 3, "...") == 0)
        throw TraceError("string cut short (raise strace -s): " + arg.substr(0, 80));
    return unescape(arg.substr(open + 1, close - open - 1));
}

// The first quoted string in `arg`, unescaped.
std::string quoted(const std::string &arg) {
    std::size_t close;
    return quotedat(arg, arg.find('"'), close);
}

// Every quoted string in `arg`, unescaped and joined (the buffers of a writev).
std::string allquoted(const std::string &arg) {
    std::string bytes;
    std::size_t close = 0;
    for (std::size_t open = arg.find('"'); open != std::string::npos;
         open = arg.find('"', close + 1))
        bytes += quotedat(arg, open, close);
    return bytes;
}

// The path strace shows in <...> after a descriptor.
std::string shownpath(const std::string &text) {
    std::size_t open = text.find('<');
    std::size_t close = text.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return "";
    return unescape(text.substr(open + 1, close - open - 1));
}

// strace -y prints a path after the number, as in 3</r/a>; strtol stops at the bracket and gives
// 3. AT_FDCWD may carry a path as well, so only its start is compared.
long descriptor(const std::string &arg) {
    if (arg.rfind("AT_FDCWD", 0) == 0)
        return AT_FDCWD_NUMBER;
    return std::strtol(arg.c_str(), nullptr, 10);
}

// The line as a person reads it: escapes undone, other control bytes shown as escapes, long
// buffers cut.
std::string readable(const std::string &line) {
    std::string bytes = unescape(line), text;
    for (unsigned char c : bytes) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (c < 32 || c >= 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else
            text += static_cast<char>(c);
    }
    return text.size() > 240 ? text.substr(0, 240) + "..." : text;
}

// Splits a line into its call, or gives false for a line that shows no finished call.
bool parseline(const std::string &line, TracedCall &call) {
    std::size_t at = line.find_first_not_of("0123456789 ");
    // A leading process number is skipped. Lines of +++ report an exit and lines of --- a signal,
    // neither of them a call.
    if (at == std::string::npos || line.compare(at, 3, "+++") == 0 ||
        line.compare(at, 3, "---") == 0)
        return false;
    // A call split over two lines overlaps another one, which leaves the order of their changes
    // uncertain.
    if (line.find("<unfinished ...>") != std::string::npos ||
        line.find(" resumed>") != std::string::npos)
        throw TraceError("interleaved calls (more than one thread): " + line.substr(0, 80));
    std::size_t open = line.find('(', at);
    if (open == std::string::npos)
        return false;
    call.name = line.substr(at, open - at);
    call.args.clear();
    // Only commas outside brackets and quotes part arguments, so [UTIME_OMIT, {tv_sec=5,
    // tv_nsec=7}] stays one argument. The first closing parenthesis at depth 0 ends the list.
    int depth = 0;
    bool inquote = false;
    std::string arg;
    std::size_t i = open + 1;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (inquote) {
            arg += c;
            inquote = c != '"';
            continue;
        }
        if (c == '"')
            inquote = true;
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == ')' && depth == 0)
            break;
        else if (c == ',' && depth == 0) {
            call.args.push_back(arg);
            arg.clear();
            continue;
        }
        if (c != ' ' || !arg.empty())
            arg += c;
    }
    if (!arg.empty())
        call.args.push_back(arg);
    std::size_t equals = line.find("= ", i);
    if (equals == std::string::npos)
        return false;
    std::string result = line.substr(equals + 2);
    // A question mark stands for a call that returned no value.
    if (result[0] == '?')
        return false;
    call.result = std::strtol(result.c_str(), nullptr, 10);
    call.resultpath = shownpath(result);
    return true;
}

bool alldigits(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// N of a path /proc/self/fd/N or /proc/PID/fd/N (a descriptor as a name), -1 for another path.
long procdescriptor(const std::string &path) {
    // A file opened with O_TMPFILE has no name, so a link can reach it through its descriptor:
    // /proc/self/fd/5 gives 5. Anything but digits after /fd/, or nothing at all, gives -1.
    const std::string PROC = "/proc/";
    std::size_t fd = path.find("/fd/", PROC.size());
    if (path.rfind(PROC, 0) != 0 || fd == std::string::npos)
        return -1;
    std::string process = path.substr(PROC.size(), fd - PROC.size());
    std::string number = path.substr(fd + 4);
    if ((process != "self" && !alldigits(process)) || !alldigits(number))
        return -1;
    return std::stol(number);
}

// What a descriptor refers to. Descriptors made by dup share one OpenFile, and with it the offset
// and the append flag, as they do in the kernel. `file` is a key of tree.files and counts only for
// the kind regular; ignored marks a file outside the followed paths.
struct OpenFile {
    enum Kind { regular, directory, ignored } kind = ignored;
    long file = 0;
    std::string path; // of a directory
    bool append = false;
    std::int64_t offset = 0;
};

// Follows one run, keeping the tree and the open descriptors in step with its calls. It holds
// references to the tree and the ignored set, so both must outlive it, and it must see the lines
// from the start, since later calls rely on descriptors opened earlier.
class ChangeReader {
  public:
    ChangeReader(FileTree &t, const std::string &c, const std::set<std::string> &i)
        : tree(t), cwd(c), ignored(i) {
        // A root is a name whose parent is not in the tree: of /t/r and /t/r/a, only /t/r.
        for (const auto &[path, entry] : tree.names)
            if (!tree.names.count(parentpath(path)))
                roots.push_back(path);
    }

    void read(const std::string &line) {
        TracedCall call;
        if (!parseline(line, call) || call.result < 0)
            return;
        // Set before follow runs, because emit copies it into the changes and the errors quote it.
        text = readable(line.substr(line.find_first_not_of("0123456789 ")));
        try {
            follow(call);
        } catch (const std::out_of_range &) {
            throw TraceError("too few arguments: " + text);
        }
    }

    std::vector<FsChange> changes;

  private:
    // Handlers pass their changes through here and leave the call text empty, as it is filled in
    // below. A refusal by applychange means that tree and trace disagree, so later lookups could
    // not be relied on.
    void emit(FsChange change) {
        change.call = text;
        if (!applychange(tree, change))
            throw TraceError("the change does not fit the tree: " + text);
        changes.push_back(change);
    }

    bool inside(const std::string &path) const {
        // Only the exact path is ignored, not the names below it.
        if (ignored.count(path))
            return false;
        // The added slash keeps /t/rest out of the root /t/r.
        for (const std::string &root : roots)
            if (path == root || path.rfind(root + "/", 0) == 0)
                return true;
        return false;
    }

    // A relative path is joined to the working directory, or to the path strace shows for the
    // directory descriptor. Dots are folded by text alone, without following links: from /t/r,
    // a/../b becomes /t/r/b. Trailing slashes go because the tree is searched by exact spelling.
    std::string resolve(const std::string &dirarg, const std::string &patharg) const {
        std::string path = quoted(patharg);
        if (path.empty() || path[0] != '/') {
            long dir = descriptor(dirarg);
            std::string base = dir == AT_FDCWD_NUMBER ? cwd : shownpath(dirarg);
            path = base + "/" + path;
        }
        std::string normal = fs::path(path).lexically_normal().string();
        while (normal.size() > 1 && normal.back() == '/')
            normal.pop_back();
        return normal;
    }

    std::shared_ptr<OpenFile> opened(const std::string &arg) const {
        // A descriptor whose opening was not traced, such as an inherited one, is not in the table
        // and gives nullptr.
        auto found = files.find(descriptor(arg));
        return found == files.end() ? nullptr : found->second;
    }

    // The open file a change is written through, nullptr when it is not followed.
    std::shared_ptr<OpenFile> written(const std::string &arg) const {
        std::shared_ptr<OpenFile> file = opened(arg);
        if (file && file->kind == OpenFile::directory)
            throw TraceError("a write to a directory: " + text);
        return file && file->kind == OpenFile::regular ? file : nullptr;
    }

    void open(const std::string &dirarg, const std::string &patharg, const std::string &flags,
              long fd) {
        // The record enters the table before the path is judged, so a descriptor opened outside
        // the tree counts as ignored and no longer stands for an earlier file with that number.
        auto file = std::make_shared<OpenFile>();
        files[fd] = file;
        std::string path = resolve(dirarg, patharg);
        file->append = flags.find("O_APPEND") != std::string::npos;
        bool writes = flags.find("O_WRONLY") != std::string::npos ||
                      flags.find("O_RDWR") != std::string::npos;
        if (!inside(path))
            return;
        // Tested before the directory case, because the path given with O_TMPFILE is a directory.
        // The file gets a number but no name, and the opening itself records no change.
        if (flags.find("O_TMPFILE") != std::string::npos) {
            file->kind = OpenFile::regular;
            file->file = tree.nextfile++;
            tree.files[file->file];
        } else if (tree.isdirectory(path)) {
            file->kind = OpenFile::directory;
            file->path = path;
        } else if (long existing = tree.fileat(path)) {
            file->kind = OpenFile::regular;
            file->file = existing;
            // Emptying a file that is already empty changes no bytes, so no change is recorded.
            if (writes && flags.find("O_TRUNC") != std::string::npos &&
                !tree.files[existing].bytes.empty())
                emit({FsChange::truncate, existing, path, "", "", 0, ""});
        } else if (flags.find("O_CREAT") != std::string::npos) {
            file->kind = OpenFile::regular;
            file->file = tree.nextfile++;
            emit({FsChange::create, file->file, path, "", "", 0, ""});
        } else {
            throw TraceError("an opened name that is not in the tree: " + text);
        }
    }

    // `moves` is true for write and writev, which start at the shared offset, or at the end of the
    // file with O_APPEND, and advance it. pwrite64 brings its own `at` and leaves the offset
    // alone. Appending 5 bytes to a 10-byte file writes at 10 and leaves the offset at 15.
    void write(const std::string &fdarg, const std::string &bytes, std::int64_t at, bool moves) {
        std::shared_ptr<OpenFile> file = written(fdarg);
        if (!file)
            return;
        if (moves)
            at = file->append ? static_cast<std::int64_t>(tree.files[file->file].bytes.size())
                              : file->offset;
        emit({FsChange::write, file->file, "", "", bytes, at, ""});
        if (moves)
            file->offset = at + static_cast<std::int64_t>(bytes.size());
    }

    void sync(const std::string &fdarg) {
        // On a directory descriptor the sync covers the names in that directory, not a file's
        // data. A descriptor that is not followed gives no change.
        std::shared_ptr<OpenFile> file = opened(fdarg);
        if (file && file->kind == OpenFile::regular)
            emit({FsChange::syncfile, file->file, "", "", "", 0, ""});
        else if (file && file->kind == OpenFile::directory)
            emit({FsChange::syncdir, 0, file->path, "", "", 0, ""});
    }

    void rename(const std::string &from, const std::string &to) {
        if (!inside(from) && !inside(to))
            return;
        if (!inside(from) || !inside(to))
            throw TraceError("a rename into or out of the tree: " + text);
        // applychange moves a single name, so the names below a renamed directory would be left
        // behind.
        if (tree.isdirectory(from))
            throw TraceError("a renamed directory: " + text);
        emit({FsChange::rename, tree.fileat(from), from, to, "", 0, ""});
    }

    void link(const std::string &from, const std::string &to) {
        long file = 0;
        // A descriptor path supplies the file number through the table of open files. This is how
        // a nameless O_TMPFILE file gets its name, with the bytes written to it so far.
        if (long opened = procdescriptor(from); opened >= 0) {
            auto found = files.find(opened);
            if (found != files.end() && found->second->kind == OpenFile::regular)
                file = found->second->file;
        } else if (inside(from)) {
            file = tree.fileat(from);
        }
        if (!inside(to))
            return;
        if (file == 0)
            throw TraceError("a link to a file that is not followed: " + text);
        emit({FsChange::link, file, to, "", "", 0, ""});
    }

    void unlink(const std::string &path, bool directory) {
        if (!inside(path))
            return;
        if (directory)
            emit({FsChange::rmdir, 0, path, "", "", 0, ""});
        else
            emit({FsChange::unlink, tree.fileat(path), path, "", "", 0, ""});
    }

    void mkdir(const std::string &path) {
        if (inside(path))
            emit({FsChange::mkdir, 0, path, "", "", 0, ""});
    }

    // utimensat: the file's new modification time, when the call sets one.
    void settime(const TracedCall &call) {
        long file = 0;
        // A NULL path sets the time through the descriptor itself, as futimens does.
        if (call.args.at(1) == "NULL") {
            std::shared_ptr<OpenFile> open = written(call.args.at(0));
            file = open ? open->file : 0;
        } else {
            std::string path = resolve(call.args.at(0), call.args.at(1));
            file = inside(path) ? tree.fileat(path) : 0;
        }
        const std::string &times = call.args.at(2);
        std::size_t second = times.find("}, ");
        // The second of the two times is the modification time. With UTIME_OMIT first, the search
        // starts behind it, so [UTIME_OMIT, {tv_sec=5, tv_nsec=7}] gives 5000000007.
        if (times.rfind("[UTIME_OMIT, ", 0) == 0)
            second = std::string("[UTIME_OMIT").size();
        std::size_t seconds = times.find("tv_sec=", second == std::string::npos ? 0 : second);
        std::size_t nanoseconds = times.find("tv_nsec=", second == std::string::npos ? 0 : second);
        // Nothing is recorded when no explicit second time is found, as with UTIME_OMIT in its
        // place or NULL for both.
        if (file == 0 || second == std::string::npos || seconds == std::string::npos ||
            nanoseconds == std::string::npos)
            return;
        emit({FsChange::settime, file, "", "", "",
              std::strtoll(times.c_str() + seconds + 7, nullptr, 10) * 1000000000 +
                  std::strtoll(times.c_str() + nanoseconds + 8, nullptr, 10),
              ""});
    }

    // Sends a call to its handler. Calls without a directory argument pass AT_FDCWD in its place
    // and so share the code of the at forms. Written bytes are cut to the result, since a call may
    // write fewer than it was given: 8 bytes with a result of 5 keep the first 5. An fcntl that
    // does not duplicate a descriptor is passed over.
    void follow(const TracedCall &call) {
        const std::string &name = call.name;
        const std::vector<std::string> &a = call.args;
        if (name == "openat")
            open(a.at(0), a.at(1), a.at(2), call.result);
        else if (name == "open")
            open("AT_FDCWD", a.at(0), a.at(1), call.result);
        else if (name == "creat")
            open("AT_FDCWD", a.at(0), "O_WRONLY|O_CREAT|O_TRUNC", call.result);
        else if (name == "close")
            files.erase(descriptor(a.at(0)));
        else if (name == "dup" || name == "dup2" || name == "dup3" ||
                 (name == "fcntl" && a.at(1).rfind("F_DUPFD", 0) == 0)) {
            // Both numbers point to one OpenFile, so a write through one moves the offset of the
            // other, and closing one leaves the other in use.
            if (std::shared_ptr<OpenFile> file = opened(a.at(0)))
                files[call.result] = file;
        } else if (name == "read" || name == "readv" || name == "lseek") {
            // read and readv return a count to add to the offset; lseek returns the new position
            // itself.
            std::shared_ptr<OpenFile> file = opened(a.at(0));
            if (file)
                file->offset = name == "lseek" ? call.result : file->offset + call.result;
        } else if (name == "write")
            write(a.at(0), quoted(a.at(1)).substr(0, static_cast<std::size_t>(call.result)), 0,
                  true);
        else if (name == "writev")
            write(a.at(0), allquoted(a.at(1)).substr(0, static_cast<std::size_t>(call.result)), 0,
                  true);
        else if (name == "pwrite64")
            write(a.at(0), quoted(a.at(1)).substr(0, static_cast<std::size_t>(call.result)),
                  std::strtoll(a.at(3).c_str(), nullptr, 10), false);
        else if (name == "ftruncate") {
            if (std::shared_ptr<OpenFile> file = written(a.at(0)))
                emit({FsChange::truncate, file->file, "", "", "",
                      std::strtoll(a.at(1).c_str(), nullptr, 10), ""});
        } else if (name == "truncate") {
            std::string path = resolve("AT_FDCWD", a.at(0));
            if (inside(path))
                emit({FsChange::truncate, tree.fileat(path), "", "", "",
                      std::strtoll(a.at(1).c_str(), nullptr, 10), ""});
        } else if (name == "fsync" || name == "fdatasync")
            sync(a.at(0));
        else if (name == "sync" || name == "syncfs")
            emit({FsChange::syncall, 0, "", "", "", 0, ""});
        else if (name == "rename")
            rename(resolve("AT_FDCWD", a.at(0)), resolve("AT_FDCWD", a.at(1)));
        else if (name == "renameat" || name == "renameat2") {
            // renameat has only four arguments, so flags appear with renameat2 alone. An exchange
            // moves two names at once, which no kind of FsChange expresses.
            if (a.size() > 4 && a[4].find("RENAME_EXCHANGE") != std::string::npos)
                throw TraceError("an exchange of names is not followed: " + text);
            rename(resolve(a.at(0), a.at(1)), resolve(a.at(2), a.at(3)));
        } else if (name == "link")
            link(quoted(a.at(0)), resolve("AT_FDCWD", a.at(1)));
        else if (name == "linkat") {
            std::string from = quoted(a.at(1));
            link(from.rfind("/proc/", 0) == 0 ? from : resolve(a.at(0), a.at(1)),
                 resolve(a.at(2), a.at(3)));
        } else if (name == "unlink")
            unlink(resolve("AT_FDCWD", a.at(0)), false);
        else if (name == "unlinkat")
            unlink(resolve(a.at(0), a.at(1)), a.at(2).find("AT_REMOVEDIR") != std::string::npos);
        else if (name == "rmdir")
            unlink(resolve("AT_FDCWD", a.at(0)), true);
        else if (name == "mkdir")
            mkdir(resolve("AT_FDCWD", a.at(0)));
        else if (name == "mkdirat")
            mkdir(resolve(a.at(0), a.at(1)));
        else if (name == "utimensat")
            settime(call);
        else if (name != "fcntl")
            throw TraceError("a call that changes a file and is not followed: " + text);
    }

    FileTree &tree;
    std::string cwd;
    const std::set<std::string> &ignored;
    std::vector<std::string> roots;
    std::map<long, std::shared_ptr<OpenFile>> files;
    std::string text;
};

} // namespace

std::vector<FsChange> readchanges(const std::string &trace, FileTree &tree, const std::string &cwd,
                                  const std::set<std::string> &ignored) {
    // The reader changes `tree` line by line, so a TraceError leaves it at the state reached
    // before the failing call was finished.
    ChangeReader reader(tree, cwd, ignored);
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        reader.read(line);
    return reader.changes;
}

#pragma once
// Reading and writing files on DOS-style paths. Text files are DOS text: on reading, carriage
// returns and NUL bytes are dropped and a Ctrl-Z ends the text; on writing, every line feed
// becomes carriage return and line feed. Binary files are written byte for byte.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/dosfs.h"
#include "platform/ownerlock.h"
#include "platform/result.h"

constexpr std::size_t WHOLE_LINE = std::numeric_limits<std::size_t>::max();

class FileWriter;

class TextReader {
  public:
    TextReader() = default;
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;
    ~TextReader();
    Result<void> open(const std::string &path);
    Result<void> open(Disk &disk, const std::string &path);
    bool isopen() const { return fd >= 0; }
    // Reads like fgets with a buffer of `room` bytes: at most room - 1 characters, ending with
    // (and including) the line feed when it fits. False at the end of the text.
    bool getline(std::string &line, std::size_t room = WHOLE_LINE);
    // True when a read error (not the end of the text) stopped the reading.
    bool failed() const;
    // The system's reason for that read error.
    const Failure &failure() const { return readerror; }
    void close();

  private:
    bool fill();

    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t at = 0, filled = 0; // the unread bytes are buffer[at, filled)
    std::int64_t unread = -1;       // bytes of a regular file not read yet, as of its opening
    bool drained = false;           // the end of the file has been read
    bool ended = false;
    bool error = false;
    Failure readerror;
};

// Reads a text file's bytes as they are, in blocks, for callers that apply the DOS text rules
// themselves. Opens what TextReader opens.
class TextBlockReader {
  public:
    TextBlockReader() = default;
    TextBlockReader(const TextBlockReader &) = delete;
    TextBlockReader &operator=(const TextBlockReader &) = delete;
    ~TextBlockReader();
    Result<void> open(const std::string &path);
    Result<void> open(Disk &disk, const std::string &path);
    bool isopen() const { return fd >= 0; }
    // Reads up to `size` bytes; 0 at the end of the file or after a read error.
    std::size_t read(char *into, std::size_t size);
    // True when a read error (not the end of the file) stopped the reading.
    bool failed() const { return error; }
    // The system's reason for that read error.
    const Failure &failure() const { return readerror; }
    // The open file's stamp as it is now; none when it is no regular file or not open.
    std::optional<FileStamp> stamp() const;
    // Its stamp as of the open, taken by the open itself.
    const std::optional<FileStamp> &openedstamp() const { return opened; }
    void close();

  private:
    int fd = -1;
    bool error = false;
    std::optional<FileStamp> opened;
    Failure readerror;
};

// Writes `bytes` as they are into a hidden temporary file beside `path` and renames it over
// `path`, so that a reader finds the old file or the new one whole; on any failure the temporary
// file goes and `path` stays as it was. `sync`: through a syncing Disk the bytes are on the disk
// before the rename.
Result<void> replacewhole(Disk &disk, const std::string &path, std::string_view bytes, bool sync);
// Writes `bytes` over the whole of the regular file `path` when it holds exactly as many bytes
// already, with one write at its start, so that a kill leaves either the old or the new bytes.
// False, with nothing changed, when the file is not such a file (missing, of another length, a
// symbolic link, ...); false too when the write fails. The bytes are not synced.
bool overwritesamelength(Disk &disk, const std::string &path, std::string_view bytes);

enum class WriteMode {
    truncate,  // create or empty
    append,    // create or add to the end
    exclusive, // create, failing when the file exists
};

class FileWriter {
  public:
    FileWriter() = default;
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;
    FileWriter(FileWriter &&other) noexcept;
    FileWriter &operator=(FileWriter &&other) noexcept;
    ~FileWriter();

    // Opens `path`; `text` turns on the LF -> CR LF translation.
    Result<void> open(const std::string &path, WriteMode mode, bool text);
    Result<void> open(Disk &disk, const std::string &path, WriteMode mode, bool text);
    // Creates a new hidden file (its name begins with ".") in the DOS directory `directory`
    // (which ends with a separator, or is empty for the current directory). It carries the
    // owner lock from its creation until the writer opens another file or is destroyed, so also
    // while the caller renames it after close.
    Result<void> opentemporary(const std::string &directory, bool text);
    Result<void> opentemporary(Disk &disk, const std::string &directory, bool text);
    // Creates a file without a name in the DOS directory `directory`, which publish names: a run
    // stopped before leaves nothing behind. Where the file system cannot make such a file, a
    // hidden temporary file (as above) stands in for it.
    Result<void> openunnamed(const std::string &directory, bool text);
    Result<void> openunnamed(Disk &disk, const std::string &directory, bool text);
    // Closes the file and gives it the DOS path `target`, never replacing anything there. True
    // when every write, the close and the naming succeeded; otherwise nothing of it is left.
    Result<void> publish(const std::string &target);
    // The forms above that take a Disk keep its listings up to date with the names they make.
    Result<void> publish(Disk &disk, const std::string &target);
    bool isopen() const { return fd >= 0; }
    // The DOS path given to open, or the temporary file's DOS path.
    const std::string &path() const { return name; }

    void write(std::string_view bytes);
    // Writes bytes as they are, also in a text file: they are DOS text already.
    void writeraw(std::string_view bytes);
    void put(char c) { write(std::string_view(&c, 1)); }
    // False once any write has failed.
    bool ok() const { return !failed; }
    // The first write or close that failed, none while every one succeeded.
    const std::optional<Failure> &failure() const { return failed; }
    void flush();
    // Closes the file; succeeded when every write and the close did (a failure when not open).
    // A file opened through a syncing Disk has its bytes put on the disk first.
    Result<void> close();
    // The file need not be on the disk at close: one that is made anew after a power cut.
    void skipsync() { durable = false; }
    // What is written so far goes out and must be on the disk before the next change made
    // through `disk` (see Disk::holdchanges).
    void holdchanges(Disk &disk);
    // The open file's stamp with everything written so far; none when not open or unknown.
    std::optional<FileStamp> stamp();
    // Gives the open file the permission bits `permissions`.
    Result<void> setpermissions(unsigned permissions);

  private:
    // `directory`, when known, is the stamp of the host directory of `host` as just looked up;
    // `there`, whether that look-up found a file at `host`.
    Result<void> openhost(Disk &disk, const std::string &path, const std::string &host,
                          WriteMode mode, bool text,
                          std::optional<DirStamp> directory = std::nullopt, bool there = false);
    // Keeps the first failure of the file.
    void fail(Failure failure);
    void append(std::string_view bytes);
    void writeout(const char *bytes, std::size_t size);
    void drain();

    int fd = -1;
    std::unique_ptr<char[]> buffer; // bytes not yet written: buffer[0, used)
    std::size_t used = 0;
    std::string name;
    bool translate = false;
    std::optional<Failure> failed; // the first write or close that failed
    bool unnamed = false;          // made by openunnamed without a temporary name
    bool durable = false;          // opened through a syncing Disk: synced at close
    OwnerLock owner;               // held on a hidden temporary file
};

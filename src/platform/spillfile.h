#pragma once
// Texts set aside on the disk while they wait, so that the thousands that a burst of ticks
// queues take no memory: an unnamed file (O_TMPFILE) in the working directory, which leaves
// nothing behind however the run ends. Where none can be made (a dry run, a file system without
// unnamed files) or the disk is full, the caller keeps its texts itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/result.h"

class SpillFile {
  public:
    // Where a text was set aside; a size of 0 for none.
    struct Place {
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
    };

    explicit SpillFile(Disk &d) : disk(d) {}
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;
    ~SpillFile();

    // Sets `text` aside; none (a size of 0) when it is empty or cannot be.
    Place setaside(std::string_view text);
    // The text set aside at `place`.
    Result<std::string> bringback(Place place) const;
    // The texts set aside at `places`, in ascending order: texts that lie close together are
    // read with one call.
    Result<std::vector<std::string>> bringback(const std::vector<Place> &places) const;
    // Lets go of every text set aside (and of the file).
    void clear();

  private:
    bool writebuffer();
    Result<void> readat(std::uint64_t offset, char *into, std::size_t size) const;

    Disk &disk;
    int fd = -1;
    bool unavailable = false;
    // The last texts set aside, from `buffered` on, wait here to be written together.
    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;
    std::string buffer;
    std::uint64_t buffered = 0;
};

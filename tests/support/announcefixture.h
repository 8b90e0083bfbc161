#pragma once
// A run on a temporary point system set up for announcements: own address 2:300/45.6 (every
// number distinct, so a swapped field shows), message base C:\NetMail\, inbound C:\Inbound\,
// and a clock fixed at 5 March 1994, 09:07:03.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "driver/run.h"
#include "support/testrun.h"

class AnnounceTest : public ::testing::Test, protected TestRun {
  protected:
    AnnounceTest() : TestRun(DateTime{1994, 3, 5, 9, 7, 3}) {
        Settings &s = run.settings;
        s.set(SYSOP, "Sysop Name");
        s.set(ADDRESS, "2:300/45.6");
        s.set(ORIGIN, "My origin");
        s.set(MESSAGEBASE, "C:\\NetMail\\");
        s.set(INBOUND, "C:\\Inbound\\");
        s.set(ANNOUNCEFILES, "Y");
        s.set(PKT, "N");
        s.set(PKTAREA, "NETMAIL");
        s.set(PAUSE, "N");
        s.set(LOG, "N");
        s.zone = 2;
        s.net = 300;
        s.node = 45;
        s.point = 6;
        std::filesystem::create_directories(dir.host("NetMail"));
        std::filesystem::create_directories(dir.host("Inbound"));
    }
};

// Bytes from a literal that may hold zero bytes.
template <std::size_t N> std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// `text` filled with blanks to `width`.
inline std::string padded(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// While it lives, no file of this process may grow beyond `bytes`: a write past that fails
// (EFBIG) as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

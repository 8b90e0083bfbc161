// The bundled example point systems: their ticks' Size and Crc lines are true, and each runs as
// shipped with its tick checks on (the DOS one on drive C:, the Linux one without any drive).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Example {
    const char *name;
    const char *directory; // below examples/
    const char *inbound;   // below the example
    const char *nodediff;  // where the nodelist difference is filed
    const char *fidonews;  // and FidoNews
    const char *drivec;    // "" for none
};

const Example EXAMPLES[] = {
    {"Dos", "point", "Mail/Inbound", "Files/Nodediff", "Files/FidoNews", "yes"},
    {"Linux", "linuxpoint", "inbound", "files/nodediff", "files/fidonews", ""},
};

// The value of a tick line "Keyword value", "" when there is none.
std::string tickvalue(const std::string &tick, const std::string &keyword) {
    std::size_t at = tick.find("\n" + keyword + " ");
    if (at == std::string::npos)
        return "";
    at += keyword.size() + 2;
    return tick.substr(at, tick.find('\r', at) - at);
}

std::string readfile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Examples : public testing::TestWithParam<Example> {};

// The CRC-32 of `bytes` as zip has it (the reflected polynomial edb88320).
unsigned crcof(const std::string &bytes) {
    unsigned crc = 0xffffffff;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ 0xedb88320 : crc >> 1;
    }
    return ~crc;
}

TEST_P(Examples, TickSizesAndCrcsAreTrue) {
    fs::path inbound =
        fs::path(GARVELIN_SOURCE_DIR "/examples") / GetParam().directory / GetParam().inbound;
    int checked = 0;
    for (const auto &entry : fs::directory_iterator(inbound)) {
        if (entry.path().extension() != ".TIC")
            continue;
        std::string tick = "\n" + readfile(entry.path());
        fs::path file = inbound / tickvalue(tick, "File");
        std::string size = tickvalue(tick, "Size"), crc = tickvalue(tick, "Crc");
        if (size.empty() && crc.empty())
            continue;
        ASSERT_TRUE(fs::exists(file)) << entry.path();
        std::string bytes = readfile(file);
        if (!size.empty()) {
            EXPECT_EQ(size, std::to_string(bytes.size())) << entry.path();
        }
        if (!crc.empty()) {
            EXPECT_EQ(std::stoul(crc, nullptr, 16), crcof(bytes)) << entry.path();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 2); // the nodelist difference and FidoNews
}

TEST_P(Examples, RunsAsShippedWithItsTickChecks) {
    const Example &example = GetParam();
    TempDir dir;
    fs::copy(fs::path(GARVELIN_SOURCE_DIR "/examples") / example.directory, dir.path(),
             fs::copy_options::recursive);
    if (*example.drivec) // the DOS example leaves CHECKCRC off; turned on here
        std::ofstream(dir.host("Garvelin.cfg"), std::ios::app) << "CHECKCRC Y\r\n";
    std::string environment = *example.drivec ? "GARVELIN_DRIVE_C=" + shellquote(dir.path())
                                              : std::string("-u GARVELIN_DRIVE_C");
    std::string start = "cd " + shellquote(dir.path()) + " && env " + environment + " " +
                        shellquote(GARVELIN_BINARY);
    std::string check = shelloutput(start + " --check; echo \"exit $?\"");
    EXPECT_TRUE(check.ends_with("\nA run could work.\nexit 0\n")) << check;
    std::string output = shelloutput(start + " </dev/null; echo \"exit $?\"");
    EXPECT_TRUE(output.ends_with("\nexit 0\n")) << output;
    EXPECT_EQ(output.find("Wrong"), std::string::npos) << output;
    EXPECT_TRUE(dir.exists(std::string(example.nodediff) + "/NODEDIFF.A12")) << output;
    EXPECT_TRUE(dir.exists(std::string(example.fidonews) + "/FNEWS401.ZIP")) << output;
}

INSTANTIATE_TEST_SUITE_P(Bundled, Examples, testing::ValuesIn(EXAMPLES),
                         [](const testing::TestParamInfo<Example> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

#pragma once
// DOS file name rules: the names the directory search yields and how patterns match them.
#include <string>

// A valid 8.3 name: 1-8 characters, optionally a dot and 1-3 characters, no second dot, no
// blank and none of \ / : * ? " < > |.
bool valid83(const std::string &name);
// True for a long file name that may be used in a directory: 1 to 255 bytes, no "/", "\\", ":",
// "*", "?" or control byte, not "." or ".." and not beginning with ".".
bool usablelongname(const std::string &name);
// True when a long name matches the pattern as a whole: "*" any run of bytes, "?" any one byte,
// the rest compared ignoring ASCII case.
bool longmatch(const std::string &pattern, const std::string &name);

// DOS-style match of a name against a pattern with "*" and "?", ignoring ASCII case. Base name
// and extension are matched separately, each against a fixed-width template as DOS does: "*"
// fills the rest of its part with "?", "?" also matches the blank filling a short part, and a
// pattern without a dot asks for a name without an extension.
bool dosmatch(const std::string &pattern, const std::string &name);
// The same pattern laid out once, for matching many names.
class DosPattern {
  public:
    explicit DosPattern(const std::string &pattern);
    bool matches(const std::string &name) const;

  private:
    std::string base, extension; // the fixed-width templates of the pattern's parts
};

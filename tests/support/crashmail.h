#pragma once
// A real FidoNet tosser beside a test: a crashmail set-up in a directory of its own, with a
// netmail area, one echo area and a bad area, all stored-message (*.msg) areas.
#include <string>
#include <vector>

struct StoredMessage {
    std::string from, to, subject, text;
};

class CrashmailSite {
  public:
    // `root`: host directory for crashmail's files; `aka`: the address crashmail takes as its
    // own; `echoarea`: the tag of its echo area; `inbound`: the host directory it tosses from
    // (its own "inb" when empty); `extraprefs`: lines added to its configuration.
    CrashmailSite(const std::string &root, const std::string &aka, const std::string &echoarea,
                  const std::string &inbound = "", const std::string &extraprefs = "");

    static bool installed();
    // Runs crashmail with the given commands; gives what it printed, and its exit status.
    std::string run(const std::string &commands, int &status) const;
    // Copies a packet into crashmail's inbound under a name it tosses (eight hex digits:
    // crashmail does not toss other names) and tosses it.
    std::string toss(const std::string &packet, const std::string &hexname = "0000abcd");
    // The messages of "netmail", "echo" or "bad", in message-number order.
    std::vector<StoredMessage> messages(const std::string &area) const;
    std::string path(const std::string &relative) const { return root + "/" + relative; }

  private:
    std::string root;
};

StoredMessage readstoredmessage(const std::string &file);

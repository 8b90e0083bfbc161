#pragma once
// The pieces shared by both message forms: fixed and zero-ended text fields, little-endian
// words, the date text, the MSGID serial and the kludge lines. Messages are built in memory
// as byte strings and written out whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

#include "announce/announcer.h"

constexpr std::size_t NAME_ROOM = 35;    // characters of a sender or receiver name
constexpr std::size_t SUBJECT_ROOM = 71; // characters of a subject
constexpr std::size_t BODY_ROOM = 80;    // buffer a report line is read into (pieces of 79)

// Appends `text` as it stands, then zero bytes until `bytes` bytes are written in all; a text
// of `bytes` characters or more is written whole with no zero byte.
void writemsg(std::string &msg, std::string_view text, std::size_t bytes);
// Appends `x` as a little-endian word, `times` times.
void writehighlowbit(std::string &mstream, std::uint16_t x, int times);

// The first `room` characters of `text`.
std::string cutto(const std::string &text, std::size_t room);

// "05 Mar 94  09:07:03": always 19 characters.
std::string datetext(const DateTime &t);
// Month (1 hex digit), day (2), seconds since midnight (5).
std::uint32_t msgidserial(const DateTime &t);
// The serial of the next announcement: greater than the last one handed out in any run (kept in
// Garvelin.msgid, which is brought up to date before the caller publishes the announcement).
std::uint32_t nextserial(Announcer &announcer, const DateTime &t);
// Makes `serial` the last one handed out (it was taken by a packet name counting up).
void keepserial(Announcer &announcer, std::uint32_t serial);
// Puts the serials kept since the last call on the disk: before an announcement carrying one is
// named.
void syncserial(Announcer &announcer);

// ^A "MSGID: <address> <serial>\r" and ^A "PID: Garvelin v1.00\r\r".
std::string msgidandpid(Announcer &announcer, const DateTime &t);
// ^A "FMPT %d\r" ^A "TOPT %d\r" with the own point number.
std::string pointkludges(const Announcer &announcer);
// Removes the line feed that ends a piece of a report line, when it has one.
void dropnewline(std::string &line);

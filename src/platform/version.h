#pragma once
// The name and version the program gives itself in its screen, messages and lists.
inline constexpr const char *PROGRAM_ID = "Garvelin v1.00";

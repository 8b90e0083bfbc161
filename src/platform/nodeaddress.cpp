/*
 * Cuts the text at its separators and leaves it to part() to refuse a bad piece, such as one with
 * a second colon or a blank.
 */
#include "platform/nodeaddress.h"

namespace {

// The number of one part; none unless it is 1-5 decimal digits making at most 65535.
std::optional<std::uint16_t> part(std::string_view text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<NodeAddress> parsenodeaddress(std::string_view text) {
    text = text.substr(0, text.find('@'));
    std::size_t colon = text.find(':');
    std::size_t slash = text.find('/');
    // With the slash before the colon, the length of the net below would wrap around.
    if (colon == text.npos || slash == text.npos || slash < colon)
        return std::nullopt;
    std::size_t dot = text.find('.', slash);
    auto zone = part(text.substr(0, colon));
    auto net = part(text.substr(colon + 1, slash - colon - 1));
    // "2:280/464.1" gives 2, 280, 464 and 1. Without a dot the node runs to the end and the point
    // is 0; a dot with nothing after it is refused.
    auto node = part(text.substr(slash + 1, dot == text.npos ? dot : dot - slash - 1));
    auto point = dot == text.npos ? std::optional<std::uint16_t>(0) : part(text.substr(dot + 1));
    if (!zone || !net || !node || !point)
        return std::nullopt;
    return NodeAddress{*zone, *net, *node, *point};
}

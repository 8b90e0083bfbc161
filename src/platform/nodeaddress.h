#pragma once
// A FidoNet address zone:net/node.point, read strictly (for the senders of tick files).
#include <cstdint>
#include <optional>
#include <string_view>

struct NodeAddress {
    std::uint16_t zone = 0, net = 0, node = 0, point = 0;
    bool operator==(const NodeAddress &) const = default;
};

// "zone:net/node", optionally ".point" and "@domain" (the domain is not compared); each part
// decimal digits up to 65535. None for anything else.
std::optional<NodeAddress> parsenodeaddress(std::string_view text);

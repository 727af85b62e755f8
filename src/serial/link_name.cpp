// The link names of TARVEL_COM<n> and TARVEL_FOSSIL.
#include "serial/link_name.h"

#include <charconv>

namespace serial {
namespace {

constexpr std::string_view kDescriptorPrefix = "fd:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kStdio = "stdio";

// The whole text must be a non-negative int. from_chars accepts no leading blank or plus sign;
// "12x" fails because the end is not reached, "-1" by its value, and an empty or overflowing text
// by the error code.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

}  // namespace

// The fixed forms are tried before the device path. Once a prefix matches, a malformed rest gives
// nullopt and does not fall through, so "tcp:host" is never taken for a device.
std::optional<LinkName> ParseLinkName(std::string_view text) {
  LinkName name;
  if (text.empty()) return std::nullopt;
  if (text == kStdio) {
    name.kind = LinkName::Kind::kStdio;
    return name;
  }
  if (text.starts_with(kDescriptorPrefix)) {
    std::optional<int> fd = Number(text.substr(kDescriptorPrefix.size()));
    if (!fd) return std::nullopt;
    name.kind = LinkName::Kind::kDescriptor;
    name.descriptor = *fd;
    return name;
  }
  if (text.starts_with(kTcpPrefix)) {
    std::string_view rest = text.substr(kTcpPrefix.size());
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:2323"
    // splits into "[::1]" and "2323", and the brackets then come off.
    std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, colon);
    std::string_view port = rest.substr(colon + 1);
    // An IPv6 address is written in brackets: tcp:[::1]:2323.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    // Testing after the brackets are removed also refuses "[]:23". The port is not checked to be a
    // number here.
    if (host.empty() || port.empty()) return std::nullopt;
    name.kind = LinkName::Kind::kTcp;
    name.host = host;
    name.port = port;
    return name;
  }
  name.kind = LinkName::Kind::kDevice;
  name.device = text;
  return name;
}

// In FOSSIL mode the port number plays no part. A variable that is set but empty is returned as it
// is, without the default, and ParseLinkName then refuses it.
std::string LinkNameFor(const Environment& environment, int port, int fossil) {
  if (fossil == 1)
    return environment("TARVEL_FOSSIL").value_or(std::string(kStdio));
  if (std::optional<std::string> named =
          environment("TARVEL_COM" + std::to_string(port)))
    return *named;
  // Device numbers start at 0 and ports at 1, so port 1 gives /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(port - 1);
}

// Lists the links the environment names, FOSSIL first and then the ports in rising order. Names
// that do not parse are left out, repeated ones stay, and the /dev/ttyS defaults of LinkNameFor
// are not included.
std::vector<LinkName> PossibleLinks(const Environment& environment,
                                    bool fossilMode) {
  std::vector<LinkName> links;
  auto add = [&](const std::string& text) {
    if (std::optional<LinkName> name = ParseLinkName(text))
      links.push_back(*name);
  };
  // A set TARVEL_FOSSIL counts even outside FOSSIL mode; the mode only decides whether stdio
  // stands in for an unset one.
  std::optional<std::string> fossil = environment("TARVEL_FOSSIL");
  if (fossil)
    add(*fossil);
  else if (fossilMode)
    add(std::string(kStdio));
  for (int port = 1; port <= kHighestPort; ++port)
    if (std::optional<std::string> named =
            environment("TARVEL_COM" + std::to_string(port)))
      add(*named);
  return links;
}

}  // namespace serial

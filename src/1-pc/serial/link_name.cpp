// SPDX-License-Identifier: MIT
// The link names of TARVEL_COM<n> and TARVEL_FOSSIL.
#include "serial/link_name.h"

#include <charconv>

namespace serial {
namespace {

constexpr std::string_view kDescriptorPrefix = "fd:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kStdio = "stdio";
constexpr std::string_view kRawSuffix = ":raw";
constexpr std::string_view kTelnetSuffix = ":telnet";

std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// The way of speaking that ends a name (":raw", ":telnet"), taken off it.
std::optional<LinkName::Telnet> TakeSpeech(std::string_view& text) {
  if (text.ends_with(kRawSuffix)) {
    text.remove_suffix(kRawSuffix.size());
    return LinkName::Telnet::kOff;
  }
  if (text.ends_with(kTelnetSuffix)) {
    text.remove_suffix(kTelnetSuffix.size());
    return LinkName::Telnet::kOn;
  }
  return std::nullopt;
}

// tcp:<host>:<port>, the prefix taken off: host and port, nullopt when
// either is missing. An IPv6 address is written in brackets: [::1]:2323.
bool SplitHostAndPort(std::string_view rest, LinkName& name) {
  std::size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = rest.substr(0, colon);
  std::string_view port = rest.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || port.empty()) return false;
  name.host = host;
  name.port = port;
  return true;
}

}  // namespace

std::optional<LinkName> ParseLinkName(std::string_view text) {
  LinkName name;
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  std::optional<LinkName::Telnet> said = TakeSpeech(body);
  if (body == kStdio) {
    name.kind = LinkName::Kind::kStdio;
    name.telnet = said.value_or(LinkName::Telnet::kWhenSocket);
    return name;
  }
  if (text.starts_with(kDescriptorPrefix)) {
    // "fd:raw" is no number with a way of speaking after it.
    if (!body.starts_with(kDescriptorPrefix)) return std::nullopt;
    std::optional<int> fd = Number(body.substr(kDescriptorPrefix.size()));
    if (!fd) return std::nullopt;
    name.kind = LinkName::Kind::kDescriptor;
    name.descriptor = *fd;
    name.telnet = said.value_or(LinkName::Telnet::kWhenSocket);
    return name;
  }
  if (text.starts_with(kTcpPrefix)) {
    name.kind = LinkName::Kind::kTcp;
    // A last part that is no way of speaking is the port, also when it
    // reads "telnet" (the service name of port 23): tcp:host:telnet.
    if (said && SplitHostAndPort(body.substr(kTcpPrefix.size()), name)) {
      name.telnet = *said;
      return name;
    }
    if (!SplitHostAndPort(text.substr(kTcpPrefix.size()), name))
      return std::nullopt;
    name.telnet = LinkName::Telnet::kOff;
    return name;
  }
  name.kind = LinkName::Kind::kDevice;
  name.device = text;
  return name;
}

std::string LinkNameFor(const Environment& environment, int port, int fossil) {
  if (fossil == 1)
    return environment("TARVEL_FOSSIL").value_or(std::string(kStdio));
  if (std::optional<std::string> named =
          environment("TARVEL_COM" + std::to_string(port)))
    return *named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::vector<LinkName> PossibleLinks(const Environment& environment,
                                    bool fossilMode) {
  std::vector<LinkName> links;
  auto add = [&](const std::string& text) {
    if (std::optional<LinkName> name = ParseLinkName(text))
      links.push_back(*name);
  };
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

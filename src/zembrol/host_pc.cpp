#include "zembrol/host_pc.h"

namespace zembrol {
namespace {

// Placeholder link until the host backends are chosen here.
class NoLink : public serial::SerialPort {
 public:
  void Open(int, int& status, int, int, std::int32_t, int, int fossil) override {
    if (fossil == 1) status = 0;
  }
  void Close() override {}
  void Send(std::string_view) override {}
  int ByteWaiting() override { return 0; }
  int ReadByte() override { return 0; }
  int CarrierLost() override { return 0; }
  void PurgeInput() override {}
  void SetDtr(int) override {}
  bool CarrierEventRaised() override { return false; }
  void ClearCarrierEvent() override {}
};

}  // namespace

HostPc::HostPc(const std::string&)
    : console_(std::make_unique<dosio::NullConsole>()),
      serial_(std::make_unique<NoLink>()) {}

HostPc::~HostPc() = default;

tarvel::Platform HostPc::Platform() {
  return tarvel::Platform{clock_, video_, *console_, dos_, *serial_};
}

}  // namespace zembrol

// SPDX-License-Identifier: MIT
#include "serial/gathering_port.h"

namespace serial {

GatheringPort::~GatheringPort() { SendGathered(); }

void GatheringPort::SendGathered() {
  if (gathered_.empty()) return;
  port_.Send(gathered_);
  gathered_.clear();
  // A whole screen sent once need not stay held for the rest of the call.
  if (gathered_.capacity() > kLimit) std::string().swap(gathered_);
}

void GatheringPort::Open(int port, int& status, int handshake, int fossil) {
  SendGathered();
  port_.Open(port, status, handshake, fossil);
}

void GatheringPort::Close() {
  SendGathered();
  port_.Close();
}

void GatheringPort::CloseForRefresh() {
  SendGathered();
  port_.CloseForRefresh();
}

void GatheringPort::UseCharset(Charset charset) {
  SendGathered();
  port_.UseCharset(charset);
}

void GatheringPort::Send(std::string_view bytes) {
  if (gathered_.size() + bytes.size() > kLimit) {
    SendGathered();
    if (bytes.size() > kLimit) {
      port_.Send(bytes);
      return;
    }
  }
  gathered_.append(bytes);
}

int GatheringPort::ByteWaiting() {
  SendGathered();
  return port_.ByteWaiting();
}

int GatheringPort::ReadByte() {
  SendGathered();
  return port_.ReadByte();
}

int GatheringPort::CarrierLost() {
  // Only a look at the line's state: the door checks the carrier between
  // the pieces of a screen file too, and a page goes on gathering.
  return port_.CarrierLost();
}

void GatheringPort::PurgeInput() {
  SendGathered();
  port_.PurgeInput();
}

void GatheringPort::SetDtr(int flag) {
  SendGathered();
  port_.SetDtr(flag);
}

void GatheringPort::BeforeWait() {
  SendGathered();
  port_.BeforeWait();
}

}  // namespace serial

/*
 * Reads configuration text by line or by item, and wraps the serial operations so that a lost
 * carrier is acted on between the door's own steps. TextReader keeps one position for both kinds
 * of read, so they can be mixed on the same file. Each serial wrapper finishes its operation first
 * and then calls TakeCarrierEvent, which hands a raised event to HandleCarrierLoss once the
 * handler is armed. WaitForActivity joins the local console, the link and the clock into one wait.
 */
#include "tarvel/door.h"

#include "getsys/conventions.h"
#include "tarvel/end_door.h"
#include "tarvel/errors.h"

namespace tarvel {

// Text ends at the first 0x1A, the DOS end-of-file mark; the mark and all that follows are
// dropped.
TextReader::TextReader(std::string bytes) : bytes_(std::move(bytes)) {
  std::size_t end = bytes_.find('\x1a');
  if (end != std::string::npos) bytes_.resize(end);
}

bool TextReader::AtEnd() const { return position_ >= bytes_.size(); }

// CR, LF and the pair CR LF each end one line. An empty line returns "", unlike the end of the
// file, and after an item that ended at a comma this returns the rest of that line.
std::string TextReader::ReadLine(int place) {
  if (AtEnd()) RaiseError(62, place);
  lastLine_ = nextLine_++;
  std::string line;
  while (position_ < bytes_.size()) {
    char c = bytes_[position_++];
    if (c == '\r') {
      if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  return line;
}

std::string TextReader::ReadItem(int place) {
  while (position_ < bytes_.size() && bytes_[position_] == ' ') ++position_;
  // Tested after the blanks are skipped, so a file with only blanks left raises 62 too.
  if (AtEnd()) RaiseError(62, place);
  lastLine_ = nextLine_;
  std::string item;
  // Quotes protect commas and trailing blanks: from "a, b " x,5 the first item is a, b with its
  // last blank kept, the x is dropped, and the next item is 5. A missing closing quote ends the
  // item at the line end.
  if (bytes_[position_] == '"') {
    ++position_;
    while (position_ < bytes_.size() && bytes_[position_] != '"' &&
           bytes_[position_] != '\r' && bytes_[position_] != '\n')
      item += bytes_[position_++];
    if (position_ < bytes_.size() && bytes_[position_] == '"') ++position_;
    // What follows a closing quote up to the separator is dropped.
    while (position_ < bytes_.size() && bytes_[position_] != ',' &&
           bytes_[position_] != '\r' && bytes_[position_] != '\n')
      ++position_;
  } else {
    while (position_ < bytes_.size() && bytes_[position_] != ',' &&
           bytes_[position_] != '\r' && bytes_[position_] != '\n')
      item += bytes_[position_++];
    item = getsys::TrimRight(item);
  }
  if (position_ < bytes_.size()) {
    char c = bytes_[position_++];
    if (c == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n')
      ++position_;
    // A comma leaves the reader on the same line, so in 1,2 followed by a line end the count moves
    // only after the 2. A CR LF pair counts once.
    if (c != ',') ++nextLine_;
  } else {
    ++nextLine_;  // the last line, without a line end
  }
  return item;
}

Door::Door(Platform platform) : pc(platform), cons(platform.video) {}

// An event found while the handler is not armed is not cleared here, so a later call can still act
// on it.
void TakeCarrierEvent(Door& door) {
  if (door.carrierHandlerArmed && door.pc.serial.CarrierEventRaised())
    HandleCarrierLoss(door);
}

void TakeHangUp(Door& door) {
  if (door.state.LocalMode == 0) {
    // As a pass of GetInput looks at the carrier.
    if (door.carrierHandlerArmed && SerialCarrierLost(door) != 0)
      HandleCarrierLoss(door);
    return;
  }
  // A local run has no carrier to ask about, so the event flag alone decides, whether or not the
  // handler is armed.
  if (!door.ending && door.pc.serial.CarrierEventRaised()) EndDoor(door, "N");
}

void SerialSend(Door& door, std::string_view bytes) {
  door.pc.serial.Send(bytes);
  TakeCarrierEvent(door);
}

int SerialByteWaiting(Door& door) {
  int waiting = door.pc.serial.ByteWaiting();
  TakeCarrierEvent(door);
  return waiting;
}

int SerialReadByte(Door& door) {
  int byte = door.pc.serial.ReadByte();
  TakeCarrierEvent(door);
  return byte;
}

int SerialCarrierLost(Door& door) {
  int lost = door.pc.serial.CarrierLost();
  TakeCarrierEvent(door);
  return lost;
}

void SerialPurgeInput(Door& door) {
  door.pc.serial.PurgeInput();
  TakeCarrierEvent(door);
}

void WaitForActivity(Door& door) {
  BeforeWait(door);
  door.pc.console.Present(door.pc.video);
  // Without a link there is no serial descriptor to watch, and -1 takes its place.
  int fds[2] = {door.pc.console.PollFd(),
                door.state.LocalMode == 0 ? door.pc.serial.PollFd() : -1};
  // The wait runs to the next full second: at 250 ms past it lasts 750 ms, and exactly on the
  // second 1000 ms, so it is never zero.
  int ms = 1000 - door.pc.clock.Now().millisecond;
  door.pc.clock.Wait(ms, fds);
}

}  // namespace tarvel

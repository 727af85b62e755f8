// SPDX-License-Identifier: MIT
// The real PC under the door: the host clock and DOS services, the sysop's
// terminal and the caller's link, chosen from the environment.
//
// The sysop's terminal is trusted (its keys open a shell), so it is never
// guessed in a run with a remote caller: under a BBS that runs doors on a
// pty, the door's own and controlling terminal is the caller's. It is
// TARVEL_CONSOLE's device when that names one ("none": no terminal). Unset,
// a local run (the LOCAL switch, or a drop file whose caller logged on at
// the BBS's console) has the door's own standard input and output when they
// are a terminal; a remote run has none (the screen is kept in memory
// only). A terminal that is, or could be, the caller's link is refused in
// every case. Start-up tells the console which run it is once the drop file
// is read (LocalConsole::ChooseTerminal); with the LOCAL switch or
// TARVEL_CONSOLE set, the terminal is open from the start.
//
// The door sends through a gathering port on the link (serial/
// gathering_port.h), so all it sends between two waits goes out in one
// write.
//
// The destructor gives both back on every end of the run: what was still
// gathered is sent, the link is released (terminal settings restored, the
// connections the door opened closed), then the sysop's terminal is
// restored.
#pragma once

#include <memory>
#include <string>

#include "dosio/cons.h"
#include "dosio/console.h"
#include "dosio/host_clock.h"
#include "dosio/host_dos.h"
#include "dosio/host_journal.h"
#include "dosio/platform.h"
#include "dosio/video.h"
#include "serial/gathering_port.h"
#include "serial/host_serial.h"

namespace dosio {

// What the host set-up takes from the door's command line.
struct HostSwitches {
  bool local = false;   // a local run (LOCAL)
  bool fossil = false;  // the link is the FOSSIL connection (/FD)
};

// The descriptors of the sysop's terminal; -1 when there is none.
struct SysopTerminal {
  int inputFd = -1;
  int outputFd = -1;
  bool owned = false;  // opened for the door, closed when it ends
};

// What the choice of the sysop's terminal comes to before anything is
// opened: none, the door's own standard input and output, or a device.
struct SysopTerminalPlan {
  enum class Kind { kNone, kOwn, kDevice };
  Kind kind = Kind::kNone;
  std::string device;  // kDevice
  std::string reason;  // why, in a few words, for the sysop
};

// Decides on the sysop's terminal as the header says, opening nothing.
// `switches` are the command line's; `localRun` whether
// the caller sits at the BBS's console; `link` the name of the remote
// caller's link ("" in a local run, or while it is not yet known).
SysopTerminalPlan PlanSysopTerminal(dosio::Dos& dos, HostSwitches switches,
                                    bool localRun, const std::string& link);
// Opens the planned terminal; none when the device is not a terminal.
SysopTerminal OpenSysopTerminal(const SysopTerminalPlan& plan);
// Plans and opens, and refuses a terminal that turns out, once open, to be
// or to possibly be the caller's link.
SysopTerminal ChooseSysopTerminal(dosio::Dos& dos, HostSwitches switches,
                                  bool localRun, const std::string& link);

// Whether the terminal is chosen from the command line and the environment
// alone, before the drop file is read: with the LOCAL switch, or with
// TARVEL_CONSOLE set.
bool TerminalChosenAtStart(dosio::Dos& dos, HostSwitches switches);
// The terminal a whole run ends up with, as HostConsole chooses it: chosen
// at the start when it can be, and given up once the drop file's link
// shows that it is that link; otherwise chosen for the run the drop file
// tells.
SysopTerminalPlan PlanSysopTerminalForRun(dosio::Dos& dos,
                                          HostSwitches switches, bool localRun,
                                          const std::string& link);

// The sysop's terminal as the door sees it: the painter on the chosen
// terminal, or no terminal until one is chosen.
class HostConsole : public dosio::LocalConsole {
 public:
  HostConsole(dosio::Dos& dos, HostSwitches switches);
  ~HostConsole() override;
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  std::string ReadKey() override { return painter_->ReadKey(); }
  bool KeyWaiting() override { return painter_->KeyWaiting(); }
  void Present(const dosio::VideoMemory& video) override {
    painter_->Present(video);
  }
  serial::HostHandle KeyHandle() const override {
    return painter_->KeyHandle();
  }
  serial::HostHandle TerminalHandle() const override {
    return painter_->TerminalHandle();
  }
  bool Interactive() const override { return painter_->Interactive(); }
  void Suspend() override { painter_->Suspend(); }
  void Resume() override { painter_->Resume(); }
  void ChooseTerminal(bool localRun, const std::string& link) override;

 private:
  void Use(const SysopTerminal& terminal);
  void Release();

  dosio::Dos& dos_;
  HostSwitches switches_;
  bool chosen_ = false;
  SysopTerminal terminal_;
  std::unique_ptr<dosio::LocalConsole> painter_;
};

class HostPc {
 public:
  explicit HostPc(HostSwitches switches);
  ~HostPc();
  HostPc(const HostPc&) = delete;
  HostPc& operator=(const HostPc&) = delete;
  dosio::Platform Platform();

 private:
  // Whether standard error is the caller's link, or could be: the same
  // terminal, socket or pipe as the link this run holds or any link the
  // environment and switches name, or, in a remote run, standard input's
  // terminal or socket when it is not the sysop's terminal. Nothing meant
  // for the sysop goes there.
  bool StandardErrorIsTheLink();

  HostSwitches switches_;
  dosio::HostClock clock_;
  dosio::VideoMemory video_;
  dosio::ConsDevice cons_{video_};
  dosio::HostDos dos_;
  dosio::HostDisk disk_;
  dosio::HostJournal journal_{
      [this](const std::string& name) { return dos_.GetEnv(name); }};
  std::unique_ptr<HostConsole> console_;
  std::unique_ptr<serial::HostSerialPort> serial_;
  std::unique_ptr<serial::GatheringPort> gathering_;  // on serial_
};

}  // namespace dosio

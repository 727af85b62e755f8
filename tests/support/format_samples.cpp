// SPDX-License-Identifier: MIT
// The formats' test data of format_samples.h.
#include "format_samples.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "door_files.h"
#include "dropfiles/readers.h"
#include "fixtures.h"

namespace fakes {
namespace {

// The DOOR.SYS beside USERINFO.DAT, with the counters of the caller.
std::string UserInfoPartnerDoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[3] = "1";
  lines[5] = "Y";
  lines[9] = "JOHN DOE";
  lines[14] = "50";
  lines[16] = "12/20/93";
  lines[18] = "45";
  lines[19] = "GR";
  lines[43] = "09:45";
  lines[47] = "1000";  // uploaded kilobytes
  lines[48] = "3000";  // downloaded kilobytes
  return CrLfLines(lines);
}

// The PCBoard node of tests/fixtures/pcboard under PCBOARD/, where its
// PCBOARD.DAT expects the users file and the callers log; `first` is the
// drop file.
std::vector<FormatSample::File> PcboardNode(const std::string& first) {
  // The drop file must be the first entry: SampleDropFile takes the front one, and PutSample
  // writes only the entries after it from the sample.
  std::vector<FormatSample::File> files = {
      {"PCBOARD/" + first, "tests/fixtures/pcboard/" + first}};
  // The comparison is by text, since `first` is a std::string. Skipping it keeps the drop file
  // from being listed, and so written, a second time.
  for (const char* name :
       {"PCBOARD.SYS", "USERS.SYS", "PCBOARD.DAT", "USERS", "CALLER1"})
    if (name != first)
      files.push_back({std::string("PCBOARD/") + name,
                       std::string("tests/fixtures/pcboard/") + name});
  return files;
}

std::vector<FormatSample> BuildSamples() {
  using Change = LineChange;
  return {
      {.kind = dropfiles::kUsersSys,
       .path = "PCBOARD/USERS.SYS",
       .files = PcboardNode("USERS.SYS"),
       .readerErrors = {62, 63},
       .nextCallMark = true},
      {.kind = dropfiles::kPcboardSys,
       .path = "PCBOARD/PCBOARD.SYS",
       .files = PcboardNode("PCBOARD.SYS"),
       // A blank speed is a PCBOARD.SYS blanked at a log-off.
       .readerErrors = {0, 62, 63},
       .nextCallMark = true},
      {.kind = dropfiles::kDoorSys,
       .path = "DOOR.SYS",
       .files = {{"DOOR.SYS", "example/DOOR.SYS"}},
       .readerErrors = {5, 6},
       .tableLines = 52},
      // No counters in the file: the quotient is 1. Line 9 is the minutes
      // since the logon by the clock.
      {.kind = dropfiles::kCallInfoBbs,
       .path = "CALLINFO.BBS",
       .files = {{"CALLINFO.BBS", "example/CALLINFO.BBS"}},
       .remoteLines = {{2, "0"}, {28, "REMOTE"}, {29, "COM1"}},
       .readerErrors = {5, 6},
       .tableLines = 36,
       .hangUpExitCode = 1,
       .allowedLimit = "1",
       .deniedLimit = "0",
       .changedLines = {{5, {Change::kMinutesLeft, ""}},
                        {9, {Change::kMinutesOnline, ""}}}},
      {.kind = dropfiles::kUserInfoDat,
       .path = "USERINFO.DAT",
       .files = {{"USERINFO.DAT", "example/USERINFO.DAT"},
                 {"DOOR.SYS", "", UserInfoPartnerDoorSys()}},
       .remoteLines = {{2, "2400"}},
       .readerErrors = {6},
       .tableLines = 19,
       .hangUpExitCode = 1,
       .allowedLimit = "3",
       .deniedLimit = "2",
       .changedLines = {{8, {Change::kMinutesLeft, ""}}}},
      // The BBS wrote "50"; lines 11 and 12 go back with a leading blank.
      {.kind = dropfiles::kDorInfoDef,
       .path = "DORINFO1.DEF",
       .files = {{"DORINFO1.DEF", "example/DORINFO1.DEF"}},
       .remoteLines = {{4, "COM1"}, {5, "2400 BAUD,N,8,1"}},
       .readerErrors = {5, 6},
       .tableLines = 13,
       .allowedLimit = "1",
       .deniedLimit = "0",
       .changedLines = {{11, {Change::kExactly, " 50"}},
                        {12, {Change::kMinutesLeft, " "}}}},
      {.kind = dropfiles::kSfDoorsDat,
       .path = "SFDOORS.DAT",
       .files = {{"SFDOORS.DAT", "example/SFDOORS.DAT"}},
       .remoteLines = {{5, "2400"}, {6, "1"}},
       .readerErrors = {6},
       .tableLines = 33,
       .allowedLimit = "3",
       .deniedLimit = "2",
       .changedLines = {{7, {Change::kMinutesLeft, ""}}}},
      // 3000 / 1000 = 3; a quotient equal to the limit goes on.
      {.kind = dropfiles::kChainTxt,
       .path = "CHAIN.TXT",
       .files = {{"CHAIN.TXT", "example/CHAIN.TXT"}},
       .remoteLines = {{20, "2400"}, {21, "1"}},
       .readerErrors = {6},
       .writtenBack = false,
       .allowedLimit = "3",
       .deniedLimit = "2"},
      // GTUSER.BBS gives neither the port nor the node: the configuration
      // does. A missing line is error 62, a line without its nine values 5.
      {.kind = dropfiles::kGtUserBbs,
       .path = "GTUSER.BBS",
       .files = {{"GTUSER.BBS", "example/GTUSER.BBS"}},
       .remoteLines = {{1,
                        "A JOHN DOE SPRINGFIELD 2400 ANSI  12/20/93 60 45 "
                        "09:45"}},
       .extraKitLines = "1\r\n1\r\n",
       .readerErrors = {5, 6, 62},
       .writtenBack = false,
       .allowedLimit = "1",
       .deniedLimit = "0"},
      {.kind = dropfiles::kTriBbsSys,
       .path = "TRIBBS.SYS",
       .files = {{"TRIBBS.SYS", "example/TRIBBS.SYS"}},
       .remoteLines = {{12, "1"}, {13, "2400"}},
       .readerErrors = {6},
       .tableLines = 18,
       .allowedLimit = "1",
       .deniedLimit = "0",
       .changedLines = {{7, {Change::kMinutesLeft, ""}}}},
  };
}

}  // namespace

const std::vector<FormatSample>& FormatSamples() {
  // Built on the first call and unchanged until the program ends, so the pointers and references
  // that the lookups below hand out stay valid for a whole test run.
  static const std::vector<FormatSample> samples = BuildSamples();
  return samples;
}

// The first sample of the kind wins. A kind without one is an ordinary result here, which
// RegistrySamples turns into a test failure.
const FormatSample* SampleOf(std::int16_t kind) {
  for (const FormatSample& sample : FormatSamples())
    if (sample.kind == kind) return &sample;
  return nullptr;
}

const FormatSample& SampleAt(std::string_view path) {
  for (const FormatSample& sample : FormatSamples())
    if (sample.path == path) return sample;
  throw std::invalid_argument(std::string(path));
}

std::vector<const FormatSample*> RegistrySamples(
    bool (*keep)(const registry::DropFileFormat& format)) {
  std::vector<const FormatSample*> samples;
  for (const registry::DropFileFormat& format : registry::DropFileFormats()) {
    if (keep != nullptr && !keep(format)) continue;
    // A format without test data is passed over here and named by the one
    // test that holds every format to its data
    // (FormatRegistry.EveryFormatHasItsTestData), so that it fails alone.
    if (const FormatSample* sample = SampleOf(format.kind))
      samples.push_back(sample);
  }
  return samples;
}

bool IsLineFile(const registry::DropFileFormat& format) {
  return format.lines.table != nullptr || !registry::WritesBack(format);
}

const std::string& SampleFileBytes(const FormatSample::File& file) {
  // A file put together in code, like the DOOR.SYS beside USERINFO.DAT, has no source path and
  // carries its own bytes. The reference then points into `file` and lives only as long as it
  // does.
  if (file.source.empty()) return file.bytes;
  // Read from the source tree once: a fuzz input costs no system call.
  static std::map<std::string, std::string> read;
  auto found = read.find(file.source);
  if (found == read.end()) {
    std::ifstream in(SourceDir() / file.source, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A map does not move its entries when others are added, so references returned earlier remain
    // good. Whatever the first read gave is kept, even the empty text of a file that could not be
    // opened.
    found = read.emplace(file.source, bytes.str()).first;
  }
  return found->second;
}

const std::string& SampleDropFile(const FormatSample& sample) {
  return SampleFileBytes(sample.files.front());
}

std::string RemoteDropFile(const FormatSample& sample) {
  const std::string& bytes = SampleDropFile(sample);
  return sample.remoteLines.empty() ? bytes
                                    : WithLines(bytes, sample.remoteLines);
}

void PutSample(TestDoor& t, const FormatSample& sample,
               const std::string& dropFile) {
  // Only the drop file takes the caller's bytes, which lets a test pass a cut or altered copy
  // while the files beside it stay whole. The loop starts at 1 so that the sample's own drop file
  // does not overwrite it.
  t.WriteFile(sample.path, dropFile);
  for (std::size_t i = 1; i < sample.files.size(); ++i)
    t.WriteFile(sample.files[i].name, SampleFileBytes(sample.files[i]));
  t.door.state.DropFilePath = sample.path;
  t.door.run.config.emplace(sample.extraKitLines);
}

}  // namespace fakes

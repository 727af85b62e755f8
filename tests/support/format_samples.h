// SPDX-License-Identifier: MIT
// The test data of every drop-file format, written once: the sample file a
// test reads it from, the files that go beside it, and what a test expects
// of the format. The tests that hold for every format (truncation, byte
// flips, write failures, line tables, selection, exit codes, the built
// door) run over the formats' registry and take each format's data here; a
// format of the registry without data here fails the guard test.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "registry/drop_files.h"
#include "test_door.h"

namespace fakes {

// What the write-back of a line-file format does to one of its lines.
struct LineChange {
  enum Kind {
    kMinutesLeft,    // the minutes left now (45, or 44 once a minute passed)
    kMinutesOnline,  // the minutes since the logon by the clock (0 to 1439)
    kExactly,        // `text` itself
  } kind;
  std::string text;  // kExactly's text; a prefix of the others' number
};

struct FormatSample {
  std::int16_t kind;  // DropFileKind
  // The drop file's path in the folder, as the configuration names it.
  std::string path{};
  // The files of the sample, the drop file first: the name in the folder
  // and the file below the source tree its bytes come from, or the bytes.
  struct File {
    std::string name;
    std::string source;
    std::string bytes = {};
  };
  std::vector<File> files{};
  // The lines of a line-file sample whose caller is at the BBS's console
  // that make it a caller on the link (on port 1 at 2400), by their number
  // from 1; none for a sample whose caller is on the link already.
  std::map<std::size_t, std::string> remoteLines{};
  // Configuration lines between the kit's four and the door's settings.
  std::string extraKitLines{};
  // The run-time errors the reader may end in on a cut or damaged file; 0:
  // the run may end quietly, without a report.
  std::set<int> readerErrors{};
  // The table's lines, optional ones counted (0 for a record format).
  std::size_t tableLines = 0;
  bool writtenBack = true;
  int hangUpExitCode = 62;
  bool nextCallMark = false;
  // The built door on the sample: ratio limits that let its caller go on
  // and that deny it, and the lines its write-back changes (numbered from
  // 1). No limits: the built door's own tests of the format run it.
  std::string allowedLimit{};
  std::string deniedLimit{};
  std::map<std::size_t, LineChange> changedLines{};
};

// Every format's sample, by kind.
const std::vector<FormatSample>& FormatSamples();
// The sample of a kind, or nullptr.
const FormatSample* SampleOf(std::int16_t kind);
// The sample whose drop file is `path` ("DORINFO1.DEF").
const FormatSample& SampleAt(std::string_view path);

// The samples of the registry's formats in its order, of those `keep`
// keeps (all without it); a format without test data is passed over, and
// FormatRegistry.EveryFormatHasItsTestData names it.
std::vector<const FormatSample*> RegistrySamples(
    bool (*keep)(const registry::DropFileFormat& format) = nullptr);
// The line-file formats and those that write nothing back: the formats
// whose files are lines.
bool IsLineFile(const registry::DropFileFormat& format);

// The bytes of one file of the sample.
const std::string& SampleFileBytes(const FormatSample::File& file);
// The bytes of the drop file itself.
const std::string& SampleDropFile(const FormatSample& sample);

// The drop file of the sample with its caller on the link.
std::string RemoteDropFile(const FormatSample& sample);

// Writes the sample's files into the test PC, `dropFile` as the drop file,
// and sets DropFilePath and the configuration's kit lines as start-up
// would before the selection.
void PutSample(TestDoor& t, const FormatSample& sample,
               const std::string& dropFile);

}  // namespace fakes

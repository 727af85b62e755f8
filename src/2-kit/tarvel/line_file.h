// SPDX-License-Identifier: MIT
// Line files as the kit reads and writes them: CR LF, LF alone or CR alone
// end a line, a Ctrl-Z ends the file, a last line without its line end
// counts; the kit writes CR LF. One splitter serves every reader: the drop
// files, the screen files, the top-ten lists and the configuration file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosio {
class Disk;
}

namespace tarvel {

// A line file split into its lines.
std::vector<std::string> SplitLines(std::string_view bytes);
// The same lines as views into `bytes`, which must outlive them.
std::vector<std::string_view> SplitLineViews(std::string_view bytes);
// The line end of a line file's first line (CR LF, LF or CR), so that a
// write-back ends its lines as the BBS did; CR LF for a file without one.
std::string LineEndOf(std::string_view bytes);
// The line end of each line of a line file as it stands (CR LF, LF or CR),
// one a line of SplitLines; empty for a last line that has none.
std::vector<std::string> LineEndsOf(std::string_view bytes);

// Where a line of a line file stands in the file's bytes: its text, and
// the line end after it (2 bytes for CR LF, 1 for CR or LF, none for a
// last line without one, or one that a Ctrl-Z ends).
struct LineSpan {
  std::size_t at = 0;
  std::size_t size = 0;
  std::size_t endSize = 0;
};
// The lines of SplitLines, each with its line end, as places in `bytes`.
std::vector<LineSpan> SplitLineSpans(std::string_view bytes);

// The one splitter, a line at a time, for a reader that wants only some
// lines of a long file: the lines of SplitLineSpans, in order. The next CR
// and the next LF are each searched for once, by memchr, rather than every
// byte looked at in turn.
class LineWalk {
 public:
  // `bytes` must outlive the walk.
  explicit LineWalk(std::string_view bytes);
  // The next line; false once the file has no more. Written here, so that
  // a walk's places can stay in registers in the loop that calls it.
  bool Next(LineSpan& line) {
    if (at_ >= bytes_.size()) return false;
    std::size_t stop = std::min(cr_, lf_);
    std::size_t after = stop;
    if (stop < bytes_.size()) {
      ++after;
      if (bytes_[stop] == '\r' && after < bytes_.size() &&
          bytes_[after] == '\n')
        ++after;
    }
    line = {at_, stop - at_, after - stop};
    at_ = after;
    if (cr_ < at_) cr_ = NextOf('\r', at_);
    if (lf_ < at_) lf_ = NextOf('\n', at_);
    return true;
  }
  // How many LF characters the file has from the next line on.
  std::size_t LineFeeds() const;

 private:
  std::size_t NextOf(char c, std::size_t from) const {
    const void* found =
        from < bytes_.size()
            ? std::memchr(bytes_.data() + from, c, bytes_.size() - from)
            : nullptr;
    return found == nullptr
               ? bytes_.size()
               : static_cast<std::size_t>(static_cast<const char*>(found) -
                                          bytes_.data());
  }

  std::string_view bytes_;  // up to the file's Ctrl-Z
  std::size_t at_ = 0;      // the next line's start
  std::size_t cr_;          // the next CR and LF from there, or the end
  std::size_t lf_;
};

// The most bytes of a line file that the door reads whole: a drop file, the
// door's configuration, PCBOARD.DAT. The real ones are a few KiB (a
// DOOR.SYS is under 4 KiB); one past this bound is no BBS's, and is refused
// unread, left as it is, rather than held in memory at several times its
// size. Screen files are streamed, and record files read by their records,
// so neither has this bound.
inline constexpr std::size_t kMostLineFileBytes = std::size_t{1} << 20;

// Reads a whole line file into `bytes`, at most kMostLineFileBytes of it:
// answers 0, the disk's error number, or kOutOfMemory for a larger file
// (`bytes` is then empty).
int ReadLineFileBytes(dosio::Disk& disk, const std::string& path,
                      std::string& bytes);
// The same, raising the error at `place` as the file's: for a file past
// the bound, with a detail that tells so.
std::string TakeLineFileBytes(dosio::Disk& disk, const std::string& path,
                              int place);

// Every line of a text file, as it stands. A file that cannot be read
// raises its error at `place`.
std::vector<std::string> ReadFileLines(dosio::Disk& disk,
                                       const std::string& path, int place);
// Reads up to `count` lines of a drop file (missing lines are empty),
// stripped of blanks at both ends when `strip` is set.
std::vector<std::string> ReadLineFile(dosio::Disk& disk,
                                      const std::string& path,
                                      std::size_t count, bool strip, int place);
// Replaces a line file with these lines, each ended by `lineEnd`.
void WriteLineFile(dosio::Disk& disk, const std::string& path,
                   const std::vector<std::string>& lines, int place,
                   const std::string& lineEnd = "\r\n");
// Replaces a line file with `bytes`, its lines and their line ends as they
// are to stand, whole or not at all: a write that fails raises its error at
// `place`, naming the file.
void WriteLineFileBytes(dosio::Disk& disk, const std::string& path,
                        const std::string& bytes, int place);

// A line-file drop file as the BBS wrote it, kept from the read to the
// write-back as DoorState keeps the record files' images: the file's bytes
// and its lines in them, every line unstripped (also those after the
// format's last line) with its own line end (a file may mix them). For each
// line of the format's line table, `taken` holds what the line's
// write-back gave right after the read, or nothing for a line always
// written from the fields: a line whose write-back still gives that text
// goes back as the BBS wrote it.
struct LineFileImage {
  std::string bytes;
  std::vector<LineSpan> lines;
  std::vector<std::optional<std::string>> taken;

  // Keeps `file` and finds its lines; `taken` is left empty.
  void Keep(std::string file);
  // Line k's text and its line end, as the BBS wrote them.
  std::string_view Text(std::size_t k) const {
    return std::string_view(bytes).substr(lines[k].at, lines[k].size);
  }
  std::string_view End(std::size_t k) const {
    return std::string_view(bytes).substr(lines[k].at + lines[k].size,
                                          lines[k].endSize);
  }
  // The line end of the file's first line, which ends the lines a
  // write-back adds; CR LF for a file without one.
  std::string_view AddedLineEnd() const {
    return lines.empty() || lines[0].endSize == 0 ? "\r\n" : End(0);
  }
};

// A text file open for reading from its start, as BASIC reads one: whole
// lines (LINE INPUT) or items that end at a comma or a line end (INPUT).
class TextReader {
 public:
  explicit TextReader(std::string bytes);
  // The lines are views into the reader's own bytes: it stays where it is.
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  bool AtEnd() const;
  // The next line without its line end; raises 62 at the end of the file.
  std::string ReadLine(int place);
  // The next item: leading blanks skipped, up to a comma or the line end
  // (a quoted item up to its closing quote), trailing blanks removed.
  std::string ReadItem(int place);
  // Lines count from 1: the line the next read starts in, and the line the
  // last read started in (0 before the first), so that a fault in a
  // configuration file can name its line.
  int NextLine() const { return static_cast<int>(line_) + 1; }
  int LastLine() const { return lastLine_; }

 private:
  bool LineEnded(std::size_t line) const;
  void AdvanceLine();

  std::string bytes_;
  std::vector<std::string_view> lines_;  // views into bytes_
  std::size_t line_ = 0;                 // the line being read
  std::size_t column_ = 0;               // the next character of it
  int lastLine_ = 0;
};

}  // namespace tarvel

// SPDX-License-Identifier: MIT
// Line files: the one splitter, the readers and the writer built on it.
#include "tarvel/line_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "dosio/disk.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace tarvel {

// Everything from the first 0x1A byte on is cut off before the first CR and LF are looked up, so
// no line reaches past that mark; without one, find gives npos and the whole text stays.
LineWalk::LineWalk(std::string_view bytes)
    : bytes_(bytes.substr(0, bytes.find('\x1a'))),
      cr_(NextOf('\r', 0)),
      lf_(NextOf('\n', 0)) {}

// Counts from the walk's pending line feed on a local copy, so the walk itself does not move.
std::size_t LineWalk::LineFeeds() const {
  std::size_t feeds = 0;
  for (std::size_t lf = lf_; lf < bytes_.size(); lf = NextOf('\n', lf + 1))
    ++feeds;
  return feeds;
}

namespace {

// Every line of `bytes` as make(bytes, line) gives it, in one list.
template <class Line, class Make>
std::vector<Line> SplitInto(std::string_view bytes, Make make) {
  LineWalk walk(bytes);
  // Room for every line at once where the lines end with LF (CR LF or LF,
  // nearly every line file); a file of lines ending with CR alone grows it,
  // and an empty one needs none.
  std::vector<Line> lines;
  // The one added is for a last line without a line feed: "a\nb" has one feed and two lines.
  if (!bytes.empty()) lines.reserve(walk.LineFeeds() + 1);
  for (LineSpan line; walk.Next(line);) lines.push_back(make(bytes, line));
  return lines;
}

}  // namespace

// The views point into the caller's bytes, which must outlive them; SplitLines gives copies
// instead.
std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
  return SplitInto<std::string_view>(
      bytes, [](std::string_view file, const LineSpan& line) {
        return file.substr(line.at, line.size);
      });
}

std::vector<LineSpan> SplitLineSpans(std::string_view bytes) {
  return SplitInto<LineSpan>(
      bytes, [](std::string_view, const LineSpan& line) { return line; });
}

std::string LineEndOf(std::string_view bytes) {
  LineFileImage image;
  image.Keep(std::string(bytes));
  return std::string(image.AddedLineEnd());
}

std::vector<std::string> LineEndsOf(std::string_view bytes) {
  std::vector<std::string> ends;
  // The end at index i belongs to line i, as both come from the same spans.
  for (const LineSpan& line : SplitLineSpans(bytes))
    ends.emplace_back(bytes.substr(line.at + line.size, line.endSize));
  return ends;
}

void LineFileImage::Keep(std::string file) {
  bytes = std::move(file);
  // Split only after the move, from the member. The spans are offsets, not pointers into the text.
  lines = SplitLineSpans(bytes);
  taken.clear();
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> views = SplitLineViews(bytes);
  return std::vector<std::string>(views.begin(), views.end());
}

// Returns 0 or an error number. On any failure `bytes` comes back empty, so no caller sees part of
// a file.
int ReadLineFileBytes(dosio::Disk& disk, const std::string& path,
                      std::string& bytes) {
  bytes.clear();
  std::unique_ptr<dosio::FileReader> reader;
  if (int error = disk.OpenReader(path, reader); error != 0) return error;
  // One byte past the bound tells a file that is too large; no more of it
  // is read.
  for (;;) {
    std::size_t before = bytes.size();
    // The count asked for is never 0: with exactly kMostLineFileBytes read it is 1, and that byte,
    // if it comes, proves the file too large.
    if (int error = reader->Read(kMostLineFileBytes + 1 - before, bytes);
        error != 0) {
      bytes.clear();
      return error;
    }
    if (bytes.size() > kMostLineFileBytes) {
      bytes.clear();
      bytes.shrink_to_fit();
      return kOutOfMemory;
    }
    // A read that added nothing means the end of the file.
    if (bytes.size() == before) return 0;
  }
}

std::string TakeLineFileBytes(dosio::Disk& disk, const std::string& path,
                              int place) {
  std::string bytes;
  int error = ReadLineFileBytes(disk, path, bytes);
  if (error == kOutOfMemory) {
    RunTimeError tooLarge(error, place, path);
    // The shift by 20 bits turns the bound from bytes into MiB.
    tooLarge.detail = "larger than the " +
                      std::to_string(kMostLineFileBytes >> 20) +
                      " MiB a line file may have, far past any a BBS writes; "
                      "the door read no more of it and left it as it is";
    throw tooLarge;
  }
  Check(error, place, path);
  return bytes;
}

std::vector<std::string> ReadFileLines(dosio::Disk& disk,
                                       const std::string& path, int place) {
  return SplitLines(TakeLineFileBytes(disk, path, place));
}

std::vector<std::string> ReadLineFile(dosio::Disk& disk,
                                      const std::string& path,
                                      std::size_t count, bool strip,
                                      int place) {
  std::vector<std::string> lines = ReadFileLines(disk, path, place);
  // Missing lines become empty strings and surplus ones are dropped, so callers can index every
  // line below `count`.
  lines.resize(count);
  if (strip)
    for (std::string& line : lines) line = Trim(line);
  return lines;
}

void WriteLineFile(dosio::Disk& disk, const std::string& path,
                   const std::vector<std::string>& lines, int place,
                   const std::string& lineEnd) {
  std::string bytes;
  // The last line gets a line end too; an empty list writes an empty file.
  for (const std::string& line : lines) {
    bytes += line;
    bytes += lineEnd;
  }
  WriteLineFileBytes(disk, path, bytes, place);
}

void WriteLineFileBytes(dosio::Disk& disk, const std::string& path,
                        const std::string& bytes, int place) {
  Check(disk.WriteFileAtomic(path, bytes), place, path);
}

namespace {
std::string CutAtEndOfFile(std::string bytes) {
  std::size_t end = bytes.find('\x1a');
  if (end != std::string::npos) bytes.resize(end);
  return bytes;
}
}  // namespace

// lines_ holds views into bytes_, so bytes_ must be initialised first and its text must not change
// afterwards.
TextReader::TextReader(std::string bytes)
    : bytes_(CutAtEndOfFile(std::move(bytes))),
      lines_(SplitLineViews(bytes_)) {}

bool TextReader::LineEnded(std::size_t line) const {
  std::string_view view = lines_[line];
  // A view stops before its line end, so bytes left after it mean that the line was ended; the cut
  // at 0x1A keeps that mark from counting as one.
  return view.data() + view.size() < bytes_.data() + bytes_.size();
}

bool TextReader::AtEnd() const {
  if (line_ >= lines_.size()) return true;
  // After the item of "A," the column stands at the end of an unended last line, and nothing is
  // left. Had a line end followed the comma, one more empty item could be read.
  return line_ + 1 == lines_.size() && column_ == lines_[line_].size() &&
         !LineEnded(line_);
}

void TextReader::AdvanceLine() {
  ++line_;
  column_ = 0;
}

std::string TextReader::ReadLine(int place) {
  if (AtEnd()) RaiseError(kInputPastEnd, place);
  // Taken before AdvanceLine, so it tells of the line being read and not the one after it.
  lastLine_ = NextLine();
  // Starts at column_, so after a ReadItem that stopped at a comma this gives only the rest of
  // that line.
  std::string line(lines_[line_].substr(column_));
  AdvanceLine();
  return line;
}

// The line `"a,b" x, 5` gives a,b and then 5. Leading blanks are skipped before the end test, so
// blanks alone at the end of an unended last line raise kInputPastEnd.
std::string TextReader::ReadItem(int place) {
  if (line_ < lines_.size())
    while (column_ < lines_[line_].size() && lines_[line_][column_] == ' ')
      ++column_;
  if (AtEnd()) RaiseError(kInputPastEnd, place);
  lastLine_ = NextLine();
  std::string_view line = lines_[line_];
  auto endsItem = [&](char c) { return c == ','; };
  std::string item;
  if (column_ < line.size() && line[column_] == '"') {
    ++column_;
    // A comma inside quotes belongs to the item, and blanks there are kept; a quote never closed
    // takes the rest of the line.
    while (column_ < line.size() && line[column_] != '"')
      item += line[column_++];
    if (column_ < line.size()) ++column_;
    // What follows a closing quote up to the separator is dropped.
    while (column_ < line.size() && !endsItem(line[column_])) ++column_;
  } else {
    std::size_t start = column_;
    while (column_ < line.size() && !endsItem(line[column_])) ++column_;
    item = TrimRight(line.substr(start, column_ - start));
  }
  // The separator: the comma, or the line's end.
  if (column_ < line.size()) {
    // Stepping over the comma keeps the reader on this line, even when nothing follows it.
    ++column_;
  } else {
    AdvanceLine();
  }
  return item;
}

}  // namespace tarvel

// Line files: the one splitter, the readers and the writer built on it.
#include "tarvel/line_file.h"

#include <algorithm>
#include <cstring>

#include "dosio/disk.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace tarvel {

std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
  std::size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  // A line ends at CR, LF or CR LF; the text after the last end is a line
  // when it is not empty. The next CR and the next LF are each searched for
  // once, by memchr, rather than every byte looked at in turn.
  auto next = [&](char c, std::size_t from) {
    const void* found =
        from < bytes.size()
            ? std::memchr(bytes.data() + from, c, bytes.size() - from)
            : nullptr;
    return found == nullptr
               ? bytes.size()
               : static_cast<std::size_t>(static_cast<const char*>(found) -
                                          bytes.data());
  };
  // Room for every line at once where the lines end with LF (CR LF or LF,
  // nearly every line file); a file of lines ending with CR alone grows it.
  std::size_t feeds = 0;
  for (std::size_t lf = next('\n', 0); lf < bytes.size();
       lf = next('\n', lf + 1))
    ++feeds;
  std::vector<std::string_view> lines;
  lines.reserve(feeds + 1);
  std::size_t at = 0;
  std::size_t cr = next('\r', 0);
  std::size_t lf = next('\n', 0);
  for (;;) {
    std::size_t stop = std::min(cr, lf);
    if (stop == bytes.size()) break;
    lines.emplace_back(bytes.substr(at, stop - at));
    at = stop + 1;
    if (bytes[stop] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    if (cr < at) cr = next('\r', at);
    if (lf < at) lf = next('\n', at);
  }
  if (at < bytes.size()) lines.emplace_back(bytes.substr(at));
  return lines;
}

std::string LineEndOf(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (bytes[end] == '\n') return "\n";
  bool crLf = end + 1 < bytes.size() && bytes[end + 1] == '\n';
  return crLf ? "\r\n" : "\r";
}

std::vector<std::string> LineEndsOf(std::string_view bytes) {
  return LineEndsOf(bytes, SplitLineViews(bytes));
}

std::vector<std::string> LineEndsOf(
    std::string_view bytes, const std::vector<std::string_view>& lines) {
  std::vector<std::string> ends;
  ends.reserve(lines.size());
  for (std::string_view line : lines) {
    std::size_t at =
        static_cast<std::size_t>(line.data() - bytes.data()) + line.size();
    std::string_view rest = bytes.substr(at);
    if (rest.starts_with("\r\n")) {
      ends.emplace_back("\r\n");
    } else if (!rest.empty() && (rest[0] == '\r' || rest[0] == '\n')) {
      ends.emplace_back(1, rest[0]);
    } else {
      ends.emplace_back();  // the end of the file, or its Ctrl-Z
    }
  }
  return ends;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> views = SplitLineViews(bytes);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> ReadFileLines(dosio::Disk& disk,
                                       const std::string& path, int place) {
  std::string bytes;
  Check(disk.ReadFile(path, bytes), place, path);
  return SplitLines(bytes);
}

std::vector<std::string> ReadLineFile(dosio::Disk& disk,
                                      const std::string& path,
                                      std::size_t count, bool strip,
                                      int place) {
  std::vector<std::string> lines = ReadFileLines(disk, path, place);
  lines.resize(count);
  if (strip)
    for (std::string& line : lines) line = Trim(line);
  return lines;
}

void WriteLineFile(dosio::Disk& disk, const std::string& path,
                   const std::vector<std::string>& lines, int place,
                   const std::string& lineEnd) {
  WriteLineFile(disk, path, lines,
                std::vector<std::string>(lines.size(), lineEnd), place);
}

void WriteLineFile(dosio::Disk& disk, const std::string& path,
                   const std::vector<std::string>& lines,
                   const std::vector<std::string>& ends, int place) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    bytes += ends[i];
  }
  Check(disk.WriteFileAtomic(path, bytes), place, path);
}

namespace {
std::string CutAtEndOfFile(std::string bytes) {
  std::size_t end = bytes.find('\x1a');
  if (end != std::string::npos) bytes.resize(end);
  return bytes;
}
}  // namespace

TextReader::TextReader(std::string bytes)
    : bytes_(CutAtEndOfFile(std::move(bytes))),
      lines_(SplitLineViews(bytes_)) {}

bool TextReader::LineEnded(std::size_t line) const {
  std::string_view view = lines_[line];
  return view.data() + view.size() < bytes_.data() + bytes_.size();
}

bool TextReader::AtEnd() const {
  if (line_ >= lines_.size()) return true;
  return line_ + 1 == lines_.size() && column_ == lines_[line_].size() &&
         !LineEnded(line_);
}

void TextReader::AdvanceLine() {
  ++line_;
  column_ = 0;
}

std::string TextReader::ReadLine(int place) {
  if (AtEnd()) RaiseError(kInputPastEnd, place);
  lastLine_ = NextLine();
  std::string line(lines_[line_].substr(column_));
  AdvanceLine();
  return line;
}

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
    ++column_;
  } else {
    AdvanceLine();
  }
  return item;
}

}  // namespace tarvel

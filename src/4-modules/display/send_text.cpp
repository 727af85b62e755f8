// SPDX-License-Identifier: MIT
// SendText and the colour-code language: the caller's coloured form and the
// local screen's copy of every text the door shows.
#include "display/send_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "display/status_line.h"
#include "dosio/video.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace display {
namespace {

using tarvel::Door;
using tarvel::DoorState;
using tarvel::Module;
using tarvel::UnderTrap;

// Turns one text and its options into two forms, a coloured one with ANSI colour sequences and a
// plain one without them, then sends the form that the session's modes call for. BuildTextForms
// makes both: it starts the coloured form with the call's colours, strips prefixes from the plain
// copy, and lets RunPairLoop rewrite marker pairs in both. SendText places the result from
// CursorRow and CursorColumn, which the functions here share through DoorState. The plain copy
// matters even to a colour caller, since its length decides centring and where the cursor ends.
// Mode fields are tested against -1 for on, while LocalMode 0 means there is a link to send to.
constexpr char kEsc = 27;
const std::string kReset = "\x1b[0m";

// Foreground pieces of colours 0 to 15 (after ESC); any other is "[1;37;".
// The tables hold their texts, not pointers to relocate at every start.
constexpr char kForegroundPieces[16][7]{"[0;30;", "[0;34;", "[0;32;", "[0;36;",
                                        "[0;31;", "[0;35;", "[0;33;", "[0;37;",
                                        "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                                        "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
// Background pieces of colours 0 to 7; any other is "40m".
constexpr char kBackgroundPieces[8][4]{"40m", "44m", "42m", "46m",
                                       "41m", "45m", "43m", "47m"};

// The markers of the colour-code language and their colours.
struct Marker {
  char character;
  // The colours run from 9 to 15, so the dark form that a "*" asks for, 8 lower, stays within 1 to
  // 7.
  int colour;
};
constexpr std::array<Marker, 7> kMarkers{{{'@', 11},
                                          {'^', 12},
                                          {'|', 13},
                                          {'{', 14},
                                          {'}', 15},
                                          {'~', 9},
                                          {'`', 10}}};

const Marker* FindMarker(char c) {
  // Most characters are no marker: a glance at the table's range first.
  if (c < '@' || c > '~') return nullptr;
  // Capital and small letters also lie between '@' and '~', so passing the range test does not yet
  // make a character a marker.
  for (const Marker& marker : kMarkers)
    if (marker.character == c) return &marker;
  return nullptr;
}

// "%*" or "*%", the two prefixes of a blinking dark marker, at `at`.
bool IsBlinkDarkPrefix(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && ((text[at] == '%' && text[at + 1] == '*') ||
                                  (text[at] == '*' && text[at + 1] == '%'));
}

std::string ColourPair(Door& door, int foreground, int background) {
  std::string foregroundPiece, backgroundPiece;
  BuildAnsiColour(door, foreground, background, foregroundPiece,
                  backgroundPiece);
  return foregroundPiece + backgroundPiece;
}

// `blinkColour` does not colour anything; it tells BlinkPair whether the pair was built for a dark
// or a bright colour. Both callers pass the foreground again.
std::string PairFor(Door& door, int foreground, int background, bool blink,
                    int blinkColour) {
  std::string pair = ColourPair(door, foreground, background);
  return blink ? BlinkPair(pair, blinkColour) : pair;
}

// A pair of equal markers in the coloured form: the first at `open`, its
// twin at `close`.
struct MarkerPair {
  std::size_t open;
  std::size_t close;
  // Points into kMarkers, so it stays valid when the coloured text is rewritten. The two indexes
  // above do not.
  const Marker* marker;
};

// The first marker at or after `from` that has a twin after it.
std::optional<MarkerPair> FindPair(const std::string& coloured,
                                   std::size_t from) {
  // A marker without a twin is passed over and stays in the text as an ordinary character: "a@b"
  // yields no pair. In "@a ^b^ c@" the outer pair, 0 and 8, is found first.
  for (std::size_t i = from; i < coloured.size(); ++i) {
    const Marker* marker = FindMarker(coloured[i]);
    if (marker == nullptr) continue;
    std::size_t twin = coloured.find(coloured[i], i + 1);
    if (twin != std::string::npos) return MarkerPair{i, twin, marker};
  }
  return std::nullopt;
}

// The plain copy loses the first two of the marker's characters.
void RemoveFromPlain(std::string& plain, char marker) {
  // The second search may find nothing: StripCodePrefixes has already taken a prefixed opening
  // marker, so "*%{x{" arrives here as "x{" and loses its one remaining brace.
  for (int k = 0; k < 2; ++k) {
    std::size_t at = plain.find(marker);
    if (at != std::string::npos) plain.erase(at, 1);
  }
}

// What stands before the opening marker: "*" takes the colour 8 lower,
// "%" makes it blink, "%*" or "*%" both. `start` is where the prefix begins.
struct Prefix {
  int colour;
  bool blink = false;
  // Equals the opening marker's index when there is no prefix; the text before it is kept, and
  // what lies from here through the marker is dropped.
  std::size_t start;
};

Prefix ReadPrefix(const std::string& coloured, const MarkerPair& pair) {
  std::size_t p = pair.open;
  Prefix prefix{.colour = pair.marker->colour, .start = p};
  // The two-character prefixes must be tested first. For "*%{x{" the single '%' test would also
  // match, and would leave the '*' in the text and the colour at 14 instead of 6.
  if (p >= 2 && IsBlinkDarkPrefix(coloured, p - 2)) {
    prefix = {pair.marker->colour - 8, true, p - 2};
  } else if (p >= 1 && coloured[p - 1] == '*') {
    prefix = {pair.marker->colour - 8, false, p - 1};
  } else if (p >= 1 && coloured[p - 1] == '%') {
    prefix = {pair.marker->colour, true, p - 1};
  }
  return prefix;
}

// The pair's text in its colour, then the text's own colour again.
void ColourPairText(Door& door, std::string& coloured, const MarkerPair& pair,
                    const Prefix& prefix, const TextOptions& options) {
  std::string inner =
      PairFor(door, prefix.colour, options.background, prefix.blink,
              prefix.colour) +
      coloured.substr(pair.open + 1, pair.close - pair.open - 1);
  // The colour after the pair comes from the call's options, not from an enclosing pair. In "@a
  // ^b^ c@" sent with foreground 7, the "c" is therefore shown in 7, not in the 11 of '@'.
  std::string right = PairFor(door, options.foreground, options.background,
                              options.blink != 0, options.foreground) +
                      coloured.substr(pair.close + 1);
  // The resets around the inner text are needed because a bright pair begins with "1;", which sets
  // bold but does not end a blink already on. This assignment moves everything behind the prefix,
  // so the indexes in `pair` are stale afterwards.
  coloured = coloured.substr(0, prefix.start) + kReset + inner + kReset + right;
}

// Interprets the colour-code pairs of the coloured form, one after another,
// and removes their markers from the plain copy.
void RunPairLoop(Door& door, std::string& coloured, std::string& plain,
                 const TextOptions& options) {
  std::size_t resume = 0;  // the scan starts at this index
  while (std::optional<MarkerPair> pair = FindPair(coloured, resume)) {
    // The rewritten text is longer, and this index now falls inside the reset sequence that
    // replaced the prefix and marker. The inserted sequences contain no markers, so the next scan
    // reaches the pair's own text and finds pairs nested in it. Each round takes two markers out
    // and adds none, so the loop ends.
    resume = pair->open + 1;
    RemoveFromPlain(plain, pair->marker->character);
    ColourPairText(door, coloured, *pair, ReadPrefix(coloured, *pair), options);
  }
}

}  // namespace

// Gives the two halves of one sequence, complete only when joined: foreground 4 on background 1 is
// ESC "[0;31;" and "44m". The numbers are PC colours, whose order differs from ANSI's, hence the
// tables. With GraphicsMode 0 the requested colours are ignored and white on black comes back.
void BuildAnsiColour(Door& door, int foreground, int background,
                     std::string& foregroundPiece,
                     std::string& backgroundPiece) {
  if (door.state.GraphicsMode == 0) {
    foregroundPiece = std::string(1, kEsc) + "[1;37;";
    backgroundPiece = "40m";
    return;
  }
  foregroundPiece = std::string(1, kEsc) + (foreground >= 0 && foreground <= 15
                                                ? kForegroundPieces[foreground]
                                                : "[1;37;");
  backgroundPiece = background >= 1 && background <= 7
                        ? kBackgroundPieces[background]
                        : "40m";
}

// A dark pair such as ESC "[0;31;40m" has its '0' at index 2 replaced by '5', the code for
// blinking. A bright pair cannot give up its '1' without losing its brightness, so it is sent
// twice: it is 10 characters long, index 12 is the same place in the second copy, and ESC
// "[1;31;40m" is followed by ESC "[5;31;40m".
std::string BlinkPair(std::string pair, int colour) {
  if (colour <= 7) {
    if (pair.size() > 2) pair[2] = '5';
    return pair;
  }
  std::string twice = pair + pair;
  if (twice.size() > 12) twice[12] = '5';
  return twice;
}

// Removes each prefix together with the opening marker behind it and leaves the closing marker to
// RemoveFromPlain. `start` counts from 1, and values below 1 are raised to it. `length` is the
// size before any erasing, so the size tests inside the loop are what keep the indexes within the
// shrinking text.
void StripCodePrefixes(std::string& text, int start) {
  const int length = static_cast<int>(text.size());
  for (int d = std::max(start, 1); d <= length; ++d) {
    std::size_t at = static_cast<std::size_t>(d - 1);
    if (at + 2 < text.size() && IsBlinkDarkPrefix(text, at) &&
        FindMarker(text[at + 2]))
      text.erase(at, 3);
    if (at + 1 < text.size() && (text[at] == '*' || text[at] == '%') &&
        FindMarker(text[at + 1]))
      text.erase(at, 2);
  }
}

TextForms BuildTextForms(Door& door, std::string_view text,
                         const TextOptions& options) {
  // The case is changed before any colour sequence is added; changing it afterwards would turn the
  // final 'm' of a sequence into 'M', a different command.
  std::string body(text);
  if (options.caseChange == 1) body = tarvel::Upper(body);
  if (options.caseChange == -1) body = tarvel::Lower(body);
  TextForms forms;
  forms.coloured = PairFor(door, options.foreground, options.background,
                           options.blink != 0, options.foreground) +
                   body;
  forms.plain = body;
  if (options.colourCodes != 0) {
    std::size_t star = forms.plain.find('*');
    std::size_t percent = forms.plain.find('%');
    if (star != std::string::npos || percent != std::string::npos) {
      int start = star == std::string::npos || percent == std::string::npos
                      ? 1
                      : static_cast<int>(std::min(star, percent)) + 1;
      StripCodePrefixes(forms.plain, start);
    }
    if (door.state.LiteralOutput == 0)
      RunPairLoop(door, forms.coloured, forms.plain, options);
  }
  return forms;
}

void SendText(Door& door, std::string_view text, const TextOptions& options) {
  UnderTrap(door, Module::kDisplay, [&] {
    DoorState& s = door.state;
    if (options.row != 0) s.CursorRow = static_cast<std::int16_t>(options.row);
    if (options.column != 0)
      s.CursorColumn = static_cast<std::int16_t>(options.column);
    TextForms forms = BuildTextForms(door, text, options);
    // The row and column are brought into the window before they are used in the position
    // sequence, and centring then replaces the column. A text of 27 characters leaves 53 columns
    // and starts at 26; one of more than 80 keeps the column it had.
    s.CursorRow = std::clamp<std::int16_t>(s.CursorRow, 1, dosio::kWindowRows);
    s.CursorColumn = std::clamp<std::int16_t>(s.CursorColumn, 1, 80);
    if (options.centre == 1 && forms.plain.size() <= 80) {
      int d = 80 - static_cast<int>(forms.plain.size());
      s.CursorColumn = static_cast<std::int16_t>(d > 1 ? d / 2 : 1);
    }
    std::string callerForm;
    if (s.AnsiMode == -1) {
      callerForm = std::string(1, kEsc) + "[" + std::to_string(s.CursorRow) +
                   ";" + std::to_string(s.CursorColumn) + "f" +
                   (s.GraphicsMode == -1 ? forms.coloured : forms.plain) +
                   kReset;
    } else {
      callerForm = forms.plain;
    }
    // The local screen is written before the bell is added to `callerForm`, so the sysop's machine
    // stays silent.
    if (s.LocalDisplay == -1) {
      door.pc.video.Locate(s.CursorRow, s.CursorColumn);
      door.pc.cons.Write(callerForm);
    }
    if (s.LocalMode == 0) {
      if (options.bell != 0) callerForm += '\a';
      tarvel::SerialSend(door, callerForm);
    }
    // Counts the plain characters, because the colour sequences take no columns. The column stops
    // at 80 and the row is left alone, even for a text that runs past the edge.
    s.CursorColumn = static_cast<std::int16_t>(
        std::min<std::size_t>(s.CursorColumn + forms.plain.size(), 80));
    if (options.lineEnd != 0) SendNewLines(door, 1);
    door.pc.video.SetColour(15, 0);
    // Literal output holds for one call; the next text has its pairs interpreted again.
    s.LiteralOutput = 0;
  });
}

void SendNewLines(Door& door, int count) {
  UnderTrap(door, Module::kDisplay, [&] {
    DoorState& s = door.state;
    if (count < 1) return;
    for (int i = 0; i < count; ++i) {
      if (s.LocalMode == 0) tarvel::SerialSend(door, s.NewLine);
      if (s.LocalDisplay == -1) door.pc.video.PrintLine("");
      ++s.CursorRow;
      // Past the bottom row the caller gets a second line end, unless InputText is a bare Enter,
      // and the row is held at the last one. Three line ends from row 22 thus send five, or three
      // after an Enter.
      if (s.CursorRow > dosio::kWindowRows) {
        if (s.LocalMode == 0 && s.InputText != "\r")
          tarvel::SerialSend(door, s.NewLine);
        s.CursorRow = dosio::kWindowRows;
      }
    }
    s.CursorColumn = 1;
  });
}

void ClearScreen(Door& door, int& background) {
  UnderTrap(door, Module::kDisplay, [&] {
    DoorState& s = door.state;
    if (background >= 8 && background <= 15)
      background -= 8;
    else if (background >= 16 && background <= 23)
      background -= 16;
    else if (background >= 24 && background <= 31)
      background -= 24;
    else if (background > 31)
      background = 0;
    // Set before anything is drawn, because ShowStatusLine below ends by placing the local cursor
    // at these values.
    s.CursorRow = 1;
    s.CursorColumn = 1;
    std::string clear = ColourPair(door, 15, background) + "\x1b[2J";
    if (s.LocalMode == 0) {
      // VT-family terminals do not home the cursor on ESC [2J.
      tarvel::SerialSend(door, s.AnsiMode == -1 ? clear + "\x1b[H" : "\f");
    }
    if (s.LocalDisplay == -1) {
      door.pc.video.Locate(1, 1);
      if (s.AnsiMode == -1) {
        door.pc.cons.WriteLine(clear);
      } else {
        door.pc.video.ClearWindow();
      }
      // Comes after the clearing, which could otherwise wipe the sysop rows, and puts the cursor
      // back at the top left.
      ShowStatusLine(door);
    }
  });
}

void ClearScreen(Door& door) {
  int background = 0;
  ClearScreen(door, background);
}

// Sends the whole tune in one piece, from ESC "[M" to the closing 0x0E. The cursor fields are
// untouched, since the notes are not shown as text.
void PlayAnsiMusic(Door& door, std::string_view music) {
  UnderTrap(door, Module::kDisplay, [&] {
    if (door.state.LocalMode != 0) return;
    tarvel::SerialSend(door, "\x1b[M" + std::string(music) + "\x0e");
  });
}

}  // namespace display

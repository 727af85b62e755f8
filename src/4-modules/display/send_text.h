// SPDX-License-Identifier: MIT
// The output path: every text for the caller goes through SendText, which
// writes the same text to the local screen. It owns the colour pieces,
// blink, the colour-code language (a stretch between two equal markers shown
// in the marker's colour), positioning, centring, case, bell and line end.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {
struct Door;
}

namespace display {

struct TextOptions {
  int foreground = 15;
  int background = 0;
  int blink = 0;        // non-zero: the text blinks
  int bell = 0;         // non-zero: the caller hears a bell after the text
  int row = 0;          // non-zero: CursorRow is set to it first
  int column = 0;       // non-zero: CursorColumn is set to it first
  int lineEnd = 0;      // non-zero: one line end follows
  int centre = 0;       // exactly 1: centred in the 80 columns
  int caseChange = 0;   // 1 upper case, -1 lower case
  int colourCodes = 0;  // non-zero: the colour-code language is interpreted
};

void SendText(tarvel::Door& door, std::string_view text,
              const TextOptions& options);
void SendNewLines(tarvel::Door& door, int count);
// Clears both screens in the background (normalised in place to 0 to 7).
void ClearScreen(tarvel::Door& door, int& background);
void ClearScreen(tarvel::Door& door);
void BuildAnsiColour(tarvel::Door& door, int foreground, int background,
                     std::string& foregroundPiece,
                     std::string& backgroundPiece);
// Applies blink to a colour pair built for colour number `colour`.
std::string BlinkPair(std::string pair, int colour);
void StripCodePrefixes(std::string& text, int start);
void PlayAnsiMusic(tarvel::Door& door, std::string_view music);

// The caller's form and the plain copy that SendText would send, without
// sending anything or moving the cursor (the coloured form is in `coloured`).
struct TextForms {
  std::string coloured;
  std::string plain;
};
TextForms BuildTextForms(tarvel::Door& door, std::string_view text,
                         const TextOptions& options);

}  // namespace display

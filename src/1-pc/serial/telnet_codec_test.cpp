// SPDX-License-Identifier: MIT
// Tests of the telnet codec.
#include "serial/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace serial {
namespace {

const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";
const std::string SB = "\xfa", SE = "\xf0";
const std::string ECHO_ = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1f";
// Built by count, since a "\0" literal converted to a string would end at its NUL and be empty.
const std::string BINARY = std::string(1, '\0');
const std::string LINEMODE = "\x22", COMPRESS2 = "\x56";

struct Received {
  std::string data;
  std::string replies;
};

// The strings are new for each call, so a test sees just what this call added, while the codec
// keeps its state between calls.
Received Feed(TelnetCodec& codec, const std::string& wire) {
  Received r;
  codec.Receive(wire, r.data, r.replies);
  return r;
}

// Begin makes its offers through telnet_negotiate, so the library has them on record and takes
// each DO as the answer to one, not as a new request.
TEST(TelnetCodec, OpensWithEchoAndSuppressGoAhead) {
  TelnetCodec codec;
  std::string wire;
  codec.Begin(wire);
  EXPECT_EQ(wire, IAC + WILL + ECHO_ + IAC + WILL + SGA);
  // The client's agreement is the answer to the offers: nothing more is sent.
  Received r = Feed(codec, IAC + DO + ECHO_ + IAC + DO + SGA + "x");
  EXPECT_EQ(r.data, "x");
  EXPECT_EQ(r.replies, "");
}

// The answers follow the codec's option table, which holds the door's side and the peer's apart:
// for echo the door is willing but the peer is not to, so the client's WILL ECHO gets DONT, while
// its WILL SGA gets DO.
TEST(TelnetCodec, TakesCommandsOutOfTheCallersBytesAndAnswersThem) {
  struct Case {
    const char* what;
    std::string wire;
    std::string data;
    std::string replies;
  } cases[] = {
      {"doubled IAC is one 0xFF", "a" + IAC + IAC + "b",
       "a\xff"
       "b",
       ""},
      {"window size refused", IAC + WILL + NAWS + "k", "k", IAC + DONT + NAWS},
      {"terminal type refused", IAC + DO + TTYPE, "", IAC + WONT + TTYPE},
      {"line mode refused", IAC + WILL + LINEMODE + "1", "1",
       IAC + DONT + LINEMODE},
      {"client's go-ahead suppression accepted", IAC + WILL + SGA, "",
       IAC + DO + SGA},
      {"binary accepted both ways", IAC + DO + BINARY + IAC + WILL + BINARY, "",
       IAC + WILL + BINARY + IAC + DO + BINARY},
      {"client echo declined", IAC + WILL + ECHO_, "", IAC + DONT + ECHO_},
      {"refusals need no answer", IAC + WONT + NAWS + IAC + DONT + TTYPE + "z",
       "z", ""},
      {"subnegotiation removed",
       "p" + IAC + SB + NAWS + std::string("\0\x50\0\x18", 4) + IAC + SE + "q",
       "pq", ""},
      {"subnegotiation with doubled IAC inside",
       IAC + SB + TTYPE + "x" + IAC + IAC + "y" + IAC + SE + "r", "r", ""},
      {"interrupt and are-you-there removed",
       "s" + IAC + "\xf4" + IAC + "\xf6" + IAC +
           "\xf1"
           "t",
       "st", ""},
      {"CR NUL is one CR", std::string("a\r\0b", 4), "a\rb", ""},
      {"CR LF is one CR", "a\r\nb", "a\rb", ""},
      {"two Enters", std::string("\r\0\r\n", 4), "\r\r", ""},
      {"CR CR LF", "\r\r\n", "\r\r", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
      {"NUL alone stays", std::string("a\0b", 3), std::string("a\0b", 3), ""},
  };
  for (const Case& c : cases) {
    // A new codec for each case, so that no agreed option or trailing CR reaches the next one.
    TelnetCodec codec;
    Received r = Feed(codec, c.wire);
    EXPECT_EQ(r.data, c.data) << c.what;
    EXPECT_EQ(r.replies, c.replies) << c.what;
  }
}

// A cut can fall inside any sequence: at 2 it parts the doubled IAC, which the library must
// remember, and at 13 the CR from its NUL, which the codec's own CR flag must carry over.
TEST(TelnetCodec, SequencesSplitAcrossReadsAreJoined) {
  TelnetCodec codec;
  std::string wire = "a" + IAC + IAC + "b" + IAC + SB + NAWS + "\x01\x02" +
                     IAC + SE + "c\r" + std::string(1, '\0') + "d" + IAC + DO +
                     TTYPE + "e";
  // Every cut of the stream gives the same bytes and answers.
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    TelnetCodec split;
    Received first = Feed(split, wire.substr(0, cut));
    Received second = Feed(split, wire.substr(cut));
    EXPECT_EQ(first.data + second.data,
              "a\xff"
              "bc\rde")
        << cut;
    // The refusal comes from whichever read completes the command, so only the joined replies are
    // the same for every cut.
    EXPECT_EQ(first.replies + second.replies, IAC + WONT + TTYPE) << cut;
  }
}

// The library turns to inflating at the closing SE; the codec decodes byte by byte and renews the
// library there, before the "h" goes in.
TEST(TelnetCodec, CompressionTheDoorNeverOfferedDoesNotSwallowInput) {
  TelnetCodec codec;
  // A client (or line noise) announcing a compressed stream must not make
  // the door inflate the plain typing that follows.
  Received r = Feed(codec, IAC + SB + COMPRESS2 + IAC + SE + "hello");
  EXPECT_EQ(r.data, "hello");
  r = Feed(codec, "more");
  EXPECT_EQ(r.data, "more");
}

// Three of the 8 bytes are 0xFF, so 11 go out; CR, NUL and 0xFE, a verb only after an IAC, pass
// unchanged.
TEST(TelnetCodec, EncodeDoublesIacOnly) {
  TelnetCodec codec;
  std::string wire;
  std::string bytes = std::string("x\xffy\xff\xff\r\0\xfe", 8);
  codec.Encode(bytes, wire);
  EXPECT_EQ(wire, std::string("x\xff\xffy\xff\xff\xff\xff\r\0\xfe", 11));
}

}  // namespace
}  // namespace serial

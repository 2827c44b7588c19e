// Call scripts as text: every argument form, and every mistake the parser must stop at.
#include "host/script.h"

#include <gtest/gtest.h>

namespace gm720::host {
namespace {

// Names the text t.calls, the prefix that the error and warning checks below look for.
Script Parse(const std::string& text) { return ParseScript(text, "t.calls"); }

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (int b : values) v.push_back(static_cast<uint8_t>(b));
  return v;
}

TEST(ScriptParse, CommentsAndBlankLinesKeepLineNumbers) {
  const Script s = Parse("# heading\n\n  MoveTo 1 2   # trailing\r\n\t\nMoveRel -1 0x10\n@bios-mode 7\n");
  ASSERT_EQ(s.statements.size(), 3u);
  EXPECT_EQ(s.statements[0].line, 3);
  EXPECT_EQ(s.statements[0].slot, FindEntry("MoveTo"));
  EXPECT_EQ(s.statements[1].line, 5);
  // A negative number is kept as its 16-bit two's complement, so -1 becomes 0xFFFF.
  EXPECT_EQ(s.statements[1].args[0].number, 0xFFFF);
  EXPECT_EQ(s.statements[1].args[1].number, 0x10);
  EXPECT_EQ(s.statements[2].kind, StatementKind::BiosMode);
  EXPECT_EQ(s.statements[2].a, 7);
  EXPECT_EQ(s.statements[2].b, 0);
}

TEST(ScriptParse, NumbersFillAWordAtBothEnds) {
  // A word accepts the signed and unsigned ranges together, -32768 to 65535, so -32768 and 0x8000
  // are one value. The length of a token is no reason to refuse it: the last MoveTo number with
  // leading zeros has 16 digits after its minus sign and is still -32768.
  const Script s = Parse(
      "MoveTo -32768 65535\nSetColor word:0x0103\nMoveTo 0XfF 0\nMoveTo 0x000000000001F -0000000000032768\n"
      "SetColor 255\nMoveTo word:-1 word:7\n");
  EXPECT_EQ(s.statements[0].args[0].number, 0x8000);
  EXPECT_EQ(s.statements[0].args[1].number, 0xFFFF);
  EXPECT_EQ(s.statements[1].args[0].number, 0x0103);  // word: pushes the whole word to a byte parameter
  EXPECT_EQ(s.statements[2].args[0].number, 0xFF);
  EXPECT_EQ(s.statements[3].args[0].number, 0x1F);  // leading zeros change nothing
  EXPECT_EQ(s.statements[3].args[1].number, 0x8000);
  EXPECT_EQ(s.statements[4].args[0].number, 255);
  EXPECT_EQ(s.statements[5].args[0].number, 0xFFFF);
  EXPECT_EQ(s.statements[5].args[1].number, 7);
  // Written back as a script, a high byte keeps its word: form and parses to the same word.
  EXPECT_EQ(StatementText(s.statements[1]), "SetColor word:259");
  EXPECT_EQ(Parse(StatementText(s.statements[1]) + "\n").statements[0].args[0].number, 0x0103);
  EXPECT_EQ(StatementText(s.statements[4]), "SetColor 255");
}

TEST(ScriptParse, StringsBecomeCountedOrZeroTerminatedByTheParameter) {
  const Script s = Parse(
      "DrawText \"a\\\"b\\\\\\n\\r\\x00\\xfF\" 1 2\n"
      "DrawZText 9 \"hi # not a comment\" 1 2\n"
      "DrawText \"\u00e9\" 0 0\n");
  EXPECT_EQ(s.statements[0].args[0].form, ArgForm::Data);
  // The leading 8 is the count: a, quote, b, backslash, newline, carriage return, 0x00 and 0xFF.
  // The zero byte is data and does not end a counted string.
  EXPECT_EQ(s.statements[0].args[0].data, Bytes({8, 'a', '"', 'b', '\\', '\n', '\r', 0x00, 0xFF}));
  // Inside quotes the # is text, so nothing after it is dropped. The expected bytes end in a zero
  // and carry no count.
  std::vector<uint8_t> z{'h', 'i', ' ', '#', ' ', 'n', 'o', 't', ' ', 'a', ' '};
  for (char c : std::string("comment")) z.push_back(static_cast<uint8_t>(c));
  z.push_back(0);
  EXPECT_EQ(s.statements[1].args[1].data, z);
  EXPECT_EQ(s.statements[2].args[0].data, Bytes({2, 0xC3, 0xA9}));  // the UTF-8 bytes as written
}

TEST(ScriptParse, RawDataOutCellsAndRawPointers) {
  const Script s = Parse(
      "DrawPointList 3 words:50,-1,0xFFFF\n"
      "DrawText bytes:00fF41 0 0\n"
      "OpenGraphics out 4 out\n"
      "ReadScreenRows 0 1 out\n"
      "GetScreenExtent ptr:40:0 ptr:B800:FFFF\n");
  // Each word is stored low byte first, so 50 becomes 50, 0, and both -1 and 0xFFFF become 0xFF,
  // 0xFF.
  EXPECT_EQ(s.statements[0].args[1].data, Bytes({50, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The bytes: form gives the exact data. No count is put in front, even though DrawText takes a
  // counted string; here the first byte written, 0x00, stands where the count would.
  EXPECT_EQ(s.statements[1].args[0].data, Bytes({0x00, 0xFF, 0x41}));
  EXPECT_EQ(s.statements[2].args[0].form, ArgForm::Out);
  // The word out carries no size of its own. The size comes from the parameter it stands at, so
  // the same word gives 2 bytes here and 1 or 6 below.
  EXPECT_EQ(s.statements[2].args[0].outBytes, 2);  // scratchSegOut: a word
  EXPECT_EQ(s.statements[2].args[2].outBytes, 1);  // status: a byte
  EXPECT_EQ(s.statements[3].args[2].outBytes, 6);  // a row-capture descriptor
  EXPECT_EQ(s.statements[4].args[0].form, ArgForm::RawPointer);
  // The text has the segment first, FarPtr the offset first: ptr:40:0 is segment 0x0040, offset 0.
  // The digits are hex without a 0x prefix.
  EXPECT_EQ(s.statements[4].args[0].pointer, (FarPtr{0x0000, 0x0040}));
  EXPECT_EQ(s.statements[4].args[1].pointer, (FarPtr{0xFFFF, 0xB800}));
}

TEST(ScriptParse, DriverInitAndDirectives) {
  const Script s = Parse(
      "DriverInit 0xA55B\nDriverInit 0 0x1234\n@bios-mode 255 7\n@largest-free 0x500\n"
      "@png \"out dir/a.png\"\n@pgm b.pgm\n");
  EXPECT_EQ(s.statements[0].kind, StatementKind::DriverInit);
  EXPECT_EQ(s.statements[0].a, 0xA55B);
  // With its second number left out, DriverInit gets 0xCCCC, not the 0 that @bios-mode gets.
  EXPECT_EQ(s.statements[0].b, 0xCCCC);
  EXPECT_EQ(s.statements[1].b, 0x1234);
  EXPECT_EQ(s.statements[2].a, 255);
  EXPECT_EQ(s.statements[2].b, 7);
  EXPECT_EQ(s.statements[3].kind, StatementKind::LargestFree);
  EXPECT_EQ(s.statements[3].a, 0x500);
  EXPECT_EQ(s.statements[4].file, "out dir/a.png");
  EXPECT_EQ(s.statements[5].kind, StatementKind::Pgm);
}

TEST(ScriptParse, PlantedFaultsParseAndPrintBack) {
  // The texts and the kinds pair up by index, and the loop's 4 must grow with both.
  const char* lines[] = {"@dos-refuse 3", "@dos-refuse-size 1024", "@dos-grant 1", "@bios-reports 19 5"};
  const StatementKind kinds[] = {StatementKind::DosRefuse, StatementKind::DosRefuseSize, StatementKind::DosGrant,
                                 StatementKind::BiosReports};
  for (int i = 0; i < 4; ++i) {
    const Script s = Parse(std::string(lines[i]) + "\n");
    ASSERT_EQ(s.statements.size(), 1u);
    EXPECT_EQ(s.statements[0].kind, kinds[i]) << lines[i];
    EXPECT_EQ(StatementText(s.statements[0]), lines[i]);
  }
  EXPECT_EQ(Parse("@bios-reports 7\n").statements[0].b, 0);
}

struct BadLine {
  const char* text;
  int line;
  const char* message;  // a part of the message
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, StopAtTheLineWithAMessage) {
  const BadLine& c = GetParam();
  try {
    Parse(c.text);
    FAIL() << "parsed: " << c.text;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("t.calls:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
  }
}

// Some cases hold rules that are easy to loosen by accident: a minus sign goes with decimal digits
// but not with 0x, -1 fits a word parameter but not a byte one, and an empty bytes: is malformed
// rather than no data. In the last case the two raw bytes must come back in the message as the
// printable text \x01\xFF.
INSTANTIATE_TEST_SUITE_P(
    Parser, ScriptErrors,
    ::testing::Values(
        BadLine{"MoveTo 1 2\nmoveto 1 2\n", 2, "unknown entry 'moveto' (names are case-sensitive: MoveTo)"},
        BadLine{"Frobnicate\n", 1, "unknown entry 'Frobnicate'"},
        BadLine{"SetColour 3\n", 1, "unknown entry 'SetColour' (did you mean SetColor?)"},
        BadLine{"DrawTxet \"a\" 0 0\n", 1, "(did you mean DrawText?)"},
        BadLine{"DriverInti 0\n", 1, "(did you mean DriverInit?)"},
        BadLine{"SetColor 256\n", 1,
                "SetColor: color: 256 does not fit a byte (0 to 255; word:256 pushes the whole word)"},
        BadLine{"SetColor -1\n", 1, "does not fit a byte (0 to 255"},
        BadLine{"DrawOblong 0 0 1 1 0x100\n", 1, "DrawOblong: filled: 0x100 does not fit a byte"},
        BadLine{"SetColor word:70000\n", 1, "does not fit a 16-bit word"},
        BadLine{"MoveTo 1\n", 1, "MoveTo takes 2 arguments (x, y), got 1"},
        BadLine{"GetColor 1\n", 1, "takes 0 arguments"},
        BadLine{"MoveTo 65536 0\n", 1, "does not fit a 16-bit word"},
        BadLine{"MoveTo -32769 0\n", 1, "does not fit a 16-bit word"},
        BadLine{"MoveTo 0 99999999999999999999\n", 1, "does not fit a 16-bit word"},
        BadLine{"MoveTo 0x1000000000 0\n", 1, "does not fit a 16-bit word"},
        BadLine{"MoveTo 12a 0\n", 1, "expected a number, got '12a'"},
        BadLine{"MoveTo -0x10 0\n", 1, "expected a number"},
        BadLine{"MoveTo \"1\" 0\n", 1, "expected a number, got a string"},
        BadLine{"SetColor out\n", 1, "expected a number"},
        BadLine{"DrawText 5 0 0\n", 1, "expected a far pointer"},
        BadLine{"DrawText out 0 0\n", 1, "out is only for the parameters an entry writes"},
        BadLine{"GetScreenExtent \"x\" out\n", 1, "a string is only for string parameters"},
        BadLine{"DrawText \"abc 0 0\n", 1, "without its closing quote"},
        BadLine{"DrawText \"a\"b 0 0\n", 1, "text after the closing quote"},
        BadLine{"DrawText \"\\q\" 0 0\n", 1, "unknown escape \\q"},
        BadLine{"DrawText \"\\x4\" 0 0\n", 1, "\\x takes two hex digits"},
        BadLine{"DrawText bytes:0 0 0\n", 1, "even number of hex digits"},
        BadLine{"DrawText bytes:zz 0 0\n", 1, "not a hex byte"},
        BadLine{"DrawText bytes: 0 0\n", 1, "even number of hex digits"},
        BadLine{"DrawPointList 1 words:1,,2\n", 1, "expected a number"},
        BadLine{"DrawPointList 1 words:70000\n", 1, "does not fit"},
        BadLine{"GetScreenExtent ptr:12345:0 out\n", 1, "1 to 4 hex digits"},
        BadLine{"GetScreenExtent ptr:12 out\n", 1, "ptr:SSSS:OOOO"},
        BadLine{"DriverInit\n", 1, "DriverInit takes a signature"},
        BadLine{"DriverInit 1 2 3\n", 1, "DriverInit takes a signature"},
        BadLine{"@bios-mode 256\n", 1, "out of range (0 to 255)"},
        BadLine{"@bios-mode 3 8\n", 1, "out of range (0 to 7)"},
        BadLine{"@largest-free -1\n", 1, "out of range"}, BadLine{"@png\n", 1, "@png takes one file name"},
        BadLine{"@dos-refuse 0\n", 1, "out of range (1 to 65535)"},
        BadLine{"@dos-grant\n", 1, "@dos-grant takes the number of the DOS memory request"},
        BadLine{"@dos-refuse-size 1 2\n", 1, "takes one size in paragraphs"},
        BadLine{"@bios-reports 3 256\n", 1, "out of range (0 to 255)"},
        BadLine{"@frame 1\n", 1, "unknown directive '@frame' (@bios-mode"},
        BadLine{"@pngg a.png\n", 1, "unknown directive '@pngg' (did you mean @png?)"},
        BadLine{"MoveTo \x01\xFF 0\n", 1, "expected a number, got '\\x01\\xFF'"}));

// What a message quotes of a bad token is short and printable, however long or binary the
// token: a number of five million digits gives a line, not five megabytes.
TEST(ScriptParse, MessagesQuoteAShortPrintableExcerpt) {
  // The run of digits already fails at the DrawText line, because a plain number is no far
  // pointer. Its range message from MoveTo is therefore looked at separately after the loop.
  for (const std::string& token :
       {std::string(5'000'000, '9'), std::string(5'000'000, '\xFF'), "bytes:" + std::string(4'000'000, 'z'),
        "ptr:" + std::string(100'000, '\x1B') + ":0"}) {
    try {
      Parse("DrawText " + token + " 0 0\nMoveTo " + token + " 0\n");
      FAIL() << "parsed";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      EXPECT_LT(what.size(), 300u) << what.substr(0, 300);
      // Accepts 0x20 to 0x7E. ASSERT stops at the first bad character, so a broken message gives
      // one failure, not one for each byte.
      for (char c : what) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << what.substr(0, 300);
    }
  }
  try {
    Parse("MoveTo " + std::string(5'000'000, '9') + " 0\n");
  } catch (const ScriptError& e) {
    // The excerpt ends in dots and the token's full length in bytes, so a reader can still tell
    // how long the number was.
    EXPECT_NE(std::string(e.what()).find("999... (5000000 bytes) does not fit"), std::string::npos)
        << e.what();
  }
}

TEST(ScriptParse, RawNonAsciiBytesInADrawnStringAreWarnedAboutWithTheLine) {
  const Script s = Parse(
      "DrawText \"plain \\xC1 escape\" 0 0\n"  // an escape says the byte is meant
      "@png \"caf\u00e9.png\"\n"               // a file name is no text for the driver
      "DrawZText 9 \"h\u00e9llo \u00e9\" 0 0\n");
  ASSERT_EQ(s.warnings.size(), 1u);
  // Each accented letter is two bytes in UTF-8, so the two of them make the 4 bytes reported, the
  // first being 0xC3.
  EXPECT_EQ(
      s.warnings[0].rfind("t.calls:3: warning: DrawZText: text: 4 bytes are not ASCII (the first 0xC3)", 0),
      0u)
      << s.warnings[0];
  // 0xC3 without its top bit is 0x43, the ASCII code of C.
  EXPECT_NE(s.warnings[0].find("0xC3 as 'C'"), std::string::npos) << s.warnings[0];
  // The letters and the space take 1 + 2 + 3 + 1 + 2 = 9 bytes, and the closing zero makes 10.
  EXPECT_EQ(s.statements[2].args[1].data.size(), 10u);  // the bytes are kept as written
}

TEST(ScriptParse, CountedStringsHoldAtMost255Characters) {
  // The count is a single byte, so 255 characters is the most it can state, and 256 must be
  // refused instead of wrapping to 0. DrawZText ends its string with a zero and needs no count, so
  // 1000 characters pass.
  EXPECT_NO_THROW(Parse("DrawText \"" + std::string(255, 'x') + "\" 0 0\n"));
  EXPECT_THROW(Parse("DrawText \"" + std::string(256, 'x') + "\" 0 0\n"), ScriptError);
  EXPECT_NO_THROW(Parse("DrawZText 0 \"" + std::string(1000, 'x') + "\" 0 0\n"));
}

}  // namespace
}  // namespace gm720::host

/*
 * Turns the text of a call script into Statements, and Statements back into text. ParseScript cuts
 * the text into lines, has a LineParser split each into tokens, and lets the first token decide
 * between a directive, DriverInit and an entry call. The arguments of a call are converted by the
 * parameter kinds in EntryTable, which yields the words and bytes the host will later push and
 * place. Errors are thrown as a ScriptError with the line, while warnings collect in the Script
 * and do not stop the parse.
 */
#include "host/script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/host_memory.h"
#include "host/message_text.h"

namespace gm720::host {

namespace {

// The quoted flag must travel with the text, since "out" in quotes is a string to draw and out
// without them asks for an output cell.
struct Token {
  std::string text;  // a quoted token holds its bytes with the escapes resolved
  bool quoted = false;
  size_t rawNonAscii = 0;  // bytes above 0x7F written as themselves in a quoted token
  uint8_t firstNonAscii = 0;
};

// How an error message about an argument begins ("DrawLine: x1"), put together only when
// one is reported: a script's calls are read far more often than they are wrong.
struct What {
  // The constructors are implicit so that a literal or a string can be passed where a What is
  // expected.
  What(const char* whole) : entry(whole) {}
  What(const std::string& whole) : entry(whole) {}
  What(std::string_view e, const char* p) : entry(e), param(p) {}
  std::string Text() const { return param ? std::string(entry) + ": " + param : std::string(entry); }
  // A view into the caller's string: a What must not outlive the name it was built from.
  // Temporaries passed straight into a parser method last long enough.
  std::string_view entry;
  const char* param = nullptr;
};

std::string operator+(const What& w, const char* tail) { return w.Text() + tail; }

// The carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns -1 for anything else. ParseNumber uses it for decimal digits too and checks the base
// itself.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Made anew for each line, so that Fail and Warn can name it. The methods are const and still add
// warnings, because the list is held by reference.
class LineParser {
 public:
  LineParser(const std::string& file, int line, std::vector<std::string>& warnings)
      : file_(file), line_(line), warnings_(warnings) {}

  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(file_, line_, message); }
  void Warn(const std::string& message) const {
    warnings_.push_back(file_ + ":" + std::to_string(line_) + ": warning: " + message);
  }

  std::vector<Token> Tokenize(std::string_view s) const {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
      if (IsBlank(s[i])) {
        ++i;
        continue;
      }
      // A comment may start right after a word: 12#x gives the token 12. Inside quotes the
      // character is ordinary, since Quoted has consumed it before this test sees it.
      if (s[i] == '#') break;
      Token t;
      if (s[i] == '"') {
        t.quoted = true;
        i = Quoted(s, i + 1, t);
        // The index now stands behind the closing quote, where just a blank, a comment or the end
        // of the line may follow.
        if (i < s.size() && !IsBlank(s[i]) && s[i] != '#') Fail("text after the closing quote");
      } else {
        size_t end = i;
        while (end < s.size() && !IsBlank(s[end]) && s[end] != '#' && s[end] != '"') ++end;
        t.text.assign(s.substr(i, end - i));
        // The word loop stops at a quote, so bytes:"41" is reported here and not split into two
        // tokens.
        if (end < s.size() && s[end] == '"')
          Fail("a quote inside \"" + Excerpt(t.text) + "\"; strings stand alone");
        i = end;
      }
      tokens.push_back(std::move(t));
    }
    return tokens;
  }

  // A number that fits a 16-bit word, as the word the host pushes.
  uint16_t Number(const Token& t, const What& what) const {
    if (t.quoted) Fail(what + ": expected a number, got a string");
    long value = 0;
    if (!ParseNumber(t.text, value)) Fail(what + ": expected a number, got '" + Excerpt(t.text) + "'");
    // Signed and unsigned spellings share the word: -1 and 65535 both become 0xFFFF, and -32768
    // becomes 0x8000.
    if (value < -32768 || value > 65535)
      Fail(what + ": " + Excerpt(t.text) + " does not fit a 16-bit word (-32768 to 65535)");
    return static_cast<uint16_t>(value);
  }

  // A byte parameter takes 0 to 255; word:N pushes the whole word N, of which the entry
  // reads the low byte, for a test of just that.
  uint16_t ByteNumber(const Token& t, const What& what) const {
    // The prefix skips the byte check: word:0x1FF pushes 0x01FF, whose low byte is 0xFF. A quoted
    // "word:5" is not unwrapped and fails in Number as a string.
    if (!t.quoted && t.text.starts_with("word:")) return Number(Token{t.text.substr(5)}, what);
    const uint16_t word = Number(t, what);
    // Negative numbers are refused here as well, as Number has already turned -1 into 65535.
    if (word > 255)
      Fail(what + ": " + Excerpt(t.text) + " does not fit a byte (0 to 255; word:" + Excerpt(t.text) +
           " pushes the whole word)");
    return word;
  }

  // The range is checked on the long before it is narrowed, so callers must keep the limits within
  // 0 to 65535 for the cast to preserve the value.
  uint16_t Bounded(const Token& t, const What& what, long low, long high) const {
    long value = 0;
    if (t.quoted || !ParseNumber(t.text, value))
      Fail(what + ": expected a number, got '" + Excerpt(t.text) + "'");
    if (value < low || value > high)
      Fail(what + ": " + Excerpt(t.text) + " is out of range (" + std::to_string(low) + " to " +
           std::to_string(high) + ")");
    return static_cast<uint16_t>(value);
  }

  Argument FarPointer(const Token& t, const ArgDescription& param, const What& what) const {
    Argument a;
    if (t.quoted) {
      // Counts only bytes typed as themselves, not \xHH escapes. An é saved as UTF-8 is the two
      // bytes C3 A9, so the warning speaks of 2 bytes, the first 0xC3, drawn as 'C' (0x43).
      if (t.rawNonAscii > 0 && (param.kind == ArgKind::CountedString || param.kind == ArgKind::ZString)) {
        char first[8];
        std::snprintf(first, sizeof first, "0x%02X", t.firstNonAscii);
        const char shown = static_cast<char>(t.firstNonAscii & 0x7F);
        Warn(what + ": " + std::to_string(t.rawNonAscii) + (t.rawNonAscii == 1 ? " byte is" : " bytes are") +
             " not ASCII (the first " + first +
             "): the driver draws such a byte as the character of its low 7 bits with an overbar (" + first +
             " as '" + Excerpt(std::string_view(&shown, 1)) + "'); write \\xHH where a byte is meant");
      }
      if (param.kind == ArgKind::CountedString) {
        // The length goes into a single byte in front of the text, hence the limit. "Hi" becomes
        // 02 48 69, while a ZString becomes 48 69 00.
        if (t.text.size() > 255) Fail(what + ": a CountedString holds at most 255 characters");
        a.data.push_back(static_cast<uint8_t>(t.text.size()));
        a.data.insert(a.data.end(), t.text.begin(), t.text.end());
      } else if (param.kind == ArgKind::ZString) {
        a.data.assign(t.text.begin(), t.text.end());
        a.data.push_back(0);
      } else {
        Fail(what + ": a string is only for string parameters; use bytes: or words:");
      }
      a.form = ArgForm::Data;
      return a;
    }
    const std::string& s = t.text;
    if (s == "out") {
      // A size of 0 from OutCellBytes marks a kind the entry does not write. No data is stored for
      // an out cell, just its size.
      a.outBytes = OutCellBytes(param.kind);
      if (a.outBytes == 0) Fail(what + ": out is only for the parameters an entry writes");
      a.form = ArgForm::Out;
    } else if (s.starts_with("bytes:")) {
      const std::string hex = s.substr(6);
      // The digits run together without separators: bytes:0AFF gives 0A FF.
      if (hex.empty() || hex.size() % 2 != 0) Fail(what + ": bytes: needs an even number of hex digits");
      for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) Fail(what + ": '" + Excerpt(hex.substr(i, 2)) + "' is not a hex byte");
        a.data.push_back(static_cast<uint8_t>(hi << 4 | lo));
      }
      a.form = ArgForm::Data;
    } else if (s.starts_with("words:")) {
      size_t at = 6;
      // Each word is stored low byte first, as the x86 reads it: words:1,-2 gives 01 00 FE FF. An
      // empty list or a trailing comma leaves an empty word, which Number refuses.
      for (;;) {
        const size_t comma = s.find(',', at);
        const std::string word = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const uint16_t w = Number(Token{word, false}, what);
        a.data.push_back(static_cast<uint8_t>(w));
        a.data.push_back(static_cast<uint8_t>(w >> 8));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      a.form = ArgForm::Data;
    } else if (s.starts_with("ptr:")) {
      // The search starts behind the prefix's own colon. A third colon ends up in the offset text,
      // where HexWord rejects it.
      const size_t colon = s.find(':', 4);
      if (colon == std::string::npos) Fail(what + ": ptr: is written ptr:SSSS:OOOO");
      a.pointer.segment = HexWord(s.substr(4, colon - 4), what);
      a.pointer.offset = HexWord(s.substr(colon + 1), what);
      a.form = ArgForm::RawPointer;
    } else {
      Fail(what + ": expected a far pointer (\"text\", bytes:HEX, words:W,..., out or ptr:SSSS:OOOO), got '" +
           Excerpt(s) + "'");
    }
    // Checks one argument, so that the message can name it; ParseCall checks the sum over the
    // whole call.
    if (a.data.size() > kMaxCallData) Fail(what + ": too much data for one segment");
    return a;
  }

 private:
  // Reads a quoted string from just after its opening quote; returns the index after the
  // closing quote.
  size_t Quoted(std::string_view s, size_t i, Token& t) const {
    std::string& out = t.text;
    while (i < s.size()) {
      const char c = s[i++];
      if (c == '"') return i;
      if (c != '\\') {
        // The count goes up only for bytes above 0x7F, because the right side of && is not
        // evaluated otherwise, and the first such byte is the one remembered.
        if (static_cast<unsigned char>(c) > 0x7F && t.rawNonAscii++ == 0)
          t.firstNonAscii = static_cast<uint8_t>(c);
        out.push_back(c);
        continue;
      }
      // A backslash as the last character has nothing to escape and falls through to the
      // missing-quote error.
      if (i >= s.size()) break;
      const char e = s[i++];
      switch (e) {
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 'x': {
          // Exactly two digits are read, with the end of the line checked before each: \x41B is
          // the byte 0x41 followed by the letter B.
          const int hi = i < s.size() ? HexDigit(s[i]) : -1;
          const int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
          if (hi < 0 || lo < 0) Fail("\\x takes two hex digits");
          out.push_back(static_cast<char>(hi << 4 | lo));
          i += 2;
          break;
        }
        default:
          Fail("unknown escape \\" + Excerpt(std::string_view(&e, 1)) +
               " (use \\\\, \\\", \\n, \\r or \\xHH)");
      }
    }
    // Reached when the line runs out. A string cannot continue on the next line, because
    // ParseScript has already split the text there.
    Fail("string without its closing quote");
  }

  // Accepts decimal digits with an optional minus, or 0x and hex digits without a sign. A lone
  // "-", "0x" and "-0x10" are no numbers. When it returns false, the value is not to be used.
  static bool ParseNumber(const std::string& s, long& value) {
    size_t i = 0;
    bool negative = false;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      i = 2;
    } else if (!s.empty() && s[0] == '-') {
      negative = true;
      i = 1;
    }
    if (i >= s.size()) return false;
    value = 0;
    // 99999 stops at 65536 and -99999 at -65536, both outside the limits the callers test. Capping
    // at every digit also keeps the long from overflowing, however many digits there are.
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0 || d >= base) return false;
      // Held just past the word's range, so that leading zeros are fine and a long number
      // is reported as out of range rather than as no number.
      value = std::min(value * base + d, 0x10000L);
    }
    if (negative) value = -value;
    return true;
  }

  // Takes bare hex digits without 0x, so 40 means 0x0040. The limit of four digits ensures that
  // the shifts lose nothing.
  uint16_t HexWord(const std::string& s, const What& what) const {
    if (s.empty() || s.size() > 4) Fail(what + ": ptr: takes 1 to 4 hex digits for segment and offset");
    uint16_t v = 0;
    for (char c : s) {
      const int d = HexDigit(c);
      if (d < 0) Fail(what + ": '" + Excerpt(s) + "' is not hexadecimal");
      v = static_cast<uint16_t>(v << 4 | d);
    }
    return v;
  }

  // This and the warnings refer to the Script being built, which must stay in place while the
  // parser is in use.
  const std::string& file_;
  int line_;
  std::vector<std::string>& warnings_;
};

std::string ParameterList(const EntryDescription& e) {
  std::string list;
  for (int i = 0; i < e.argCount; ++i) list += (i ? ", " : "") + std::string(e.args[i].name);
  return list.empty() ? "no arguments" : list;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// What the user may have meant by an unknown entry name: the same name in other letter
// case, or the nearest name.
std::string EntryHint(const std::string& name) {
  // DriverInit is added by hand because ParseScript treats it apart from the entries of the table.
  std::vector<std::string> names{"DriverInit"};
  for (const EntryDescription& e : EntryTable) names.emplace_back(e.name);
  const std::string near = NearestName(name, names);
  if (near.empty()) return {};
  // The sizes are compared first because std::equal takes the second range to be as long as the
  // first.
  if (near.size() == name.size() && std::equal(near.begin(), near.end(), name.begin(), [](char a, char b) {
        return std::tolower(a) == std::tolower(b);
      }))
    return " (names are case-sensitive: " + near + ")";
  return " (did you mean " + near + "?)";
}

Statement ParseCall(const LineParser& p, const std::vector<Token>& tokens) {
  const std::string& name = tokens[0].text;
  const int slot = FindEntry(name.c_str());
  // A quoted name is refused even if such an entry exists.
  if (slot < 0 || tokens[0].quoted) p.Fail("unknown entry '" + Excerpt(name) + "'" + EntryHint(name));
  const EntryDescription& e = EntryTable[slot];
  const size_t given = tokens.size() - 1;
  // This must precede the loop below, which reads one token per parameter without checking the
  // number of tokens.
  if (given != e.argCount)
    p.Fail(name + " takes " + Plural(e.argCount, "argument") + " (" + ParameterList(e) + "), got " +
           std::to_string(given));
  Statement s;
  s.kind = StatementKind::Call;
  s.slot = slot;
  size_t dataBytes = 0;
  for (int i = 0; i < e.argCount; ++i) {
    const ArgDescription& param = e.args[i];
    const What what(name, param.name);
    Argument a;
    const Token& t = tokens[i + 1];
    if (IsFarPointer(param.kind)) {
      a = p.FarPointer(t, param, what);
    } else if (param.kind == ArgKind::Byte) {
      a.number = p.ByteNumber(t, what);
    } else if (!t.quoted && t.text.starts_with("word:")) {
      a.number = p.Number(Token{t.text.substr(5)}, what);  // allowed, though the whole word is pushed anyway
    } else {
      a.number = p.Number(t, what);
    }
    // Adds up the aligned sizes, just as PlaceCallData will advance through the block, so two
    // 5-byte items count as 32 bytes and not 10.
    dataBytes += AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
    s.args.push_back(std::move(a));
  }
  if (dataBytes > kMaxCallData) p.Fail(name + ": the data of this call does not fit one 64 KB segment");
  return s;
}

// Checks the form and range of a directive only. Whether it can be carried out, such as a size
// that @largest-free can reach or a file that can be written, shows when the Runner executes it.
Statement ParseDirective(const LineParser& p, const std::vector<Token>& tokens) {
  const std::string& name = tokens[0].text;
  const size_t given = tokens.size() - 1;
  Statement s;
  if (name == "@bios-mode") {
    if (given < 1 || given > 2) p.Fail("@bios-mode takes a mode and an optional page");
    s.kind = StatementKind::BiosMode;
    s.a = p.Bounded(tokens[1], "@bios-mode: mode", 0, 255);
    // The page defaults to 0. It is limited to 7 here, whereas @bios-reports below accepts any
    // byte.
    s.b = given == 2 ? p.Bounded(tokens[2], "@bios-mode: page", 0, 7) : 0;
  } else if (name == "@largest-free") {
    if (given != 1) p.Fail("@largest-free takes one size in paragraphs");
    s.kind = StatementKind::LargestFree;
    s.a = p.Bounded(tokens[1], "@largest-free: paragraphs", 0, 65535);
  } else if (name == "@png" || name == "@pgm") {
    if (given != 1) p.Fail(name + " takes one file name");
    if (tokens[1].text.empty()) p.Fail(name + ": empty file name");
    s.kind = name == "@png" ? StatementKind::Png : StatementKind::Pgm;
    s.file = tokens[1].text;
  } else if (name == "@dos-refuse" || name == "@dos-grant") {
    if (given != 1) p.Fail(name + " takes the number of the DOS memory request, 1 for the next");
    s.kind = name == "@dos-refuse" ? StatementKind::DosRefuse : StatementKind::DosGrant;
    // Requests are counted from 1, so 0 is refused.
    s.a = p.Bounded(tokens[1], name + ": request", 1, 65535);
  } else if (name == "@dos-refuse-size") {
    if (given != 1) p.Fail("@dos-refuse-size takes one size in paragraphs");
    s.kind = StatementKind::DosRefuseSize;
    s.a = p.Bounded(tokens[1], "@dos-refuse-size: paragraphs", 0, 65535);
  } else if (name == "@bios-reports") {
    if (given < 1 || given > 2) p.Fail("@bios-reports takes a mode and an optional page");
    s.kind = StatementKind::BiosReports;
    s.a = p.Bounded(tokens[1], "@bios-reports: mode", 0, 255);
    s.b = given == 2 ? p.Bounded(tokens[2], "@bios-reports: page", 0, 255) : 0;
  } else {
    // A directive added to the chain above belongs in this list too, or the error message will
    // neither suggest nor list it.
    const std::vector<std::string> directives = {"@bios-mode", "@largest-free", "@png", "@pgm", "@dos-refuse",
                                                 "@dos-refuse-size", "@dos-grant", "@bios-reports"};
    const std::string near = NearestName(name, directives);
    std::string all;
    for (const std::string& d : directives) all += (all.empty() ? "" : ", ") + d;
    p.Fail("unknown directive '" + Excerpt(name) + "'" + (near.empty() ? " (" + all + ")" : " (did you mean " + near + "?)"));
  }
  return s;
}

}  // namespace

// The size also serves as the test for an output parameter: FarPointer reads 0 as "not writable by
// the entry".
uint8_t OutCellBytes(ArgKind kind) {
  switch (kind) {
    case ArgKind::ByteOut: return 1;
    case ArgKind::WordOut: return 2;
    case ArgKind::DescriptorOut: return 6;
    default: return 0;
  }
}

Script ParseScript(std::string_view text, const std::string& name) {
  Script script;
  script.name = name;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark some editors write
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted as well, so that the numbers in messages match those in
    // an editor.
    ++lineNumber;
    const size_t end = text.find('\n');
    // Without a further newline, end is npos and substr takes the rest, so a last line that lacks
    // its newline is still parsed.
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    const LineParser p(script.name, lineNumber, script.warnings);
    const std::vector<Token> tokens = p.Tokenize(line);
    if (tokens.empty()) continue;
    Statement s;
    const std::string& head = tokens[0].text;
    // A quoted "@png" is no directive; it goes on to ParseCall, which refuses it as a quoted name.
    if (!tokens[0].quoted && head.starts_with("@")) {
      s = ParseDirective(p, tokens);
    } else if (!tokens[0].quoted && head == "DriverInit") {
      if (tokens.size() < 2 || tokens.size() > 3)
        p.Fail("DriverInit takes a signature and an optional offset-8 word");
      s.kind = StatementKind::DriverInit;
      s.a = p.Number(tokens[1], "DriverInit: signature");
      // The default is the same word the Runner uses for its implied DriverInit, and StatementText
      // leaves it out when printing.
      s.b = tokens.size() == 3 ? p.Number(tokens[2], "DriverInit: offset 8") : 0xCCCC;
    } else {
      s = ParseCall(p, tokens);
    }
    s.line = lineNumber;
    script.statements.push_back(std::move(s));
  }
  return script;
}

// Parses once to find the error, then again over the lines before it. The second pass does not
// fail: a line is parsed without regard to the others, and these have already passed.
Script ParseScriptUntilError(std::string_view text, const std::string& name, std::optional<ScriptError>& error) {
  error.reset();
  try {
    return ParseScript(text, name);
  } catch (const ScriptError& e) {
    error = e;
  }
  size_t end = 0;
  for (int line = 1; line < error->line() && end != std::string_view::npos; ++line) {
    end = text.find('\n', end);
    if (end != std::string_view::npos) ++end;
  }
  return ParseScript(text.substr(0, end == std::string_view::npos ? text.size() : end), name);
}

std::string StatementText(const Statement& s) {
  char word[16];
  const auto hex = [&word](unsigned v, int digits) {
    // The buffer is shared between uses, so each call returns its own string; two results can then
    // stand in one expression.
    std::snprintf(word, sizeof word, "%0*X", digits, v);
    return std::string(word);
  };
  switch (s.kind) {
    case StatementKind::DriverInit:
      return "DriverInit 0x" + hex(s.a, 4) + (s.b != 0xCCCC ? " 0x" + hex(s.b, 4) : "");
    case StatementKind::BiosMode: return "@bios-mode " + std::to_string(s.a) + " " + std::to_string(s.b);
    case StatementKind::LargestFree: return "@largest-free " + std::to_string(s.a);
    case StatementKind::Png: return "@png " + s.file;
    case StatementKind::Pgm: return "@pgm " + s.file;
    case StatementKind::DosRefuse: return "@dos-refuse " + std::to_string(s.a);
    case StatementKind::DosRefuseSize: return "@dos-refuse-size " + std::to_string(s.a);
    case StatementKind::DosGrant: return "@dos-grant " + std::to_string(s.a);
    case StatementKind::BiosReports: return "@bios-reports " + std::to_string(s.a) + " " + std::to_string(s.b);
    case StatementKind::Call: break;
  }
  const EntryDescription& spec = EntryTable[s.slot];
  std::string text = spec.name;
  for (size_t i = 0; i < s.args.size(); ++i) {
    const Argument& a = s.args[i];
    text += ' ';
    switch (a.form) {
      case ArgForm::Number:
        // The stored word does not tell how it was written, so the parameter's kind decides:
        // 0xFFFF prints as -1 for an Int16 and as 65535 otherwise.
        if (spec.args[i].kind == ArgKind::Int16) {
          text += std::to_string(static_cast<int16_t>(a.number));
        } else {
          // A byte parameter above 255 can only have come from word:, and without the prefix
          // ByteNumber would refuse the text.
          text += (spec.args[i].kind == ArgKind::Byte && a.number > 255 ? "word:" : "") +
                  std::to_string(a.number);
        }
        break;
      case ArgForm::Out: text += "out"; break;
      case ArgForm::RawPointer:
        text += "ptr:" + hex(a.pointer.segment, 4) + ":" + hex(a.pointer.offset, 4);
        break;
      case ArgForm::Data:
        // Strings and word lists come out in this form too, since only their bytes are kept: the
        // CountedString "Hi" prints as bytes:024869.
        text += "bytes:";
        for (uint8_t b : a.data) text += hex(b, 2);
        break;
    }
  }
  return text;
}

}  // namespace gm720::host

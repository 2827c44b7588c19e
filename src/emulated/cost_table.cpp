/*
 * Runs call scripts on a backend, sums the instructions of the calls of interest and holds the
 * sums against a kept table. MeasureCosts makes the rows, CostTableText and ParseCostTable take
 * them to text and back, and CostsAboveBaseline compares two sets. Rows are matched by name alone,
 * so a renamed workload is reported twice: once as having no baseline, once as no longer measured.
 * The byte figures are not written to the text, and parsed rows carry 0 there.
 */
#include "emulated/cost_table.h"

#include <cstdio>
#include <sstream>

#include "host/runner.h"
#include "host/script.h"

namespace gm720::host {

namespace {

// Every workload starts from an open screen with the whole screen as the clip window.
constexpr const char* kOpening = "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\n";

struct Workload {
  const char* name;
  const char* setup;     // further calls before the counted ones
  const char* measured;  // the calls counted, one a line
  // 0 where no byte figure is given. At four pixels a byte the full screen is 720 x 400 / 4 =
  // 72000.
  uint32_t bytes;
};

// The sloped track covers 267 bytes; the horizontal one of the same width 270.
constexpr Workload kWorkloads[] = {
    {"FillRect 720 x 400", "", "FillRect 0 0 719 399", 72000},
    {"FillRect 720 x 400, Xor", "SetXorMode", "FillRect 0 0 719 399", 72000},
    {"EraseRect 720 x 400", "", "EraseRect 0 0 719 399", 72000},
    {"InvertRect 720 x 400", "", "InvertRect 0 0 719 399", 72000},
    {"FillRect 8 x 8", "", "FillRect 100 100 107 107", 0},
    {"DrawLine 720 px across", "", "DrawLine 0 200 719 200", 180},
    {"DrawLine 400 px down", "", "DrawLine 360 0 360 399", 0},
    {"DrawLine 200 px sloped", "", "DrawLine 100 100 280 187", 0},
    {"DrawDashedLine 200 px sloped", "", "DrawDashedLine 100 100 280 187", 0},
    {"filled circle r 160", "", "DrawOblong 360 200 160 160 1", 0},
    {"filled circle r 10", "", "DrawOblong 360 200 10 10 1", 0},
    {"circle outline r 160", "", "DrawOblong 360 200 160 160 0", 0},
    {"track sloped, width 9, length 100", "", "DrawTrack 300 150 380 210 9 1", 267},
    {"track sloped, width 9, length 100, round ends", "", "DrawTrack 300 150 380 210 9 2", 0},
    {"track horizontal, width 9, 270 bytes", "", "DrawTrack 100 150 219 150 9 1", 270},
    {"track horizontal, width 9, 270 bytes, round ends", "", "DrawTrack 100 150 219 150 9 2", 0},
    {"track 45 degrees, width 9", "", "DrawTrack 300 150 371 221 9 1", 0},
    {"arc band, quarter ring r 80 w 21", "", "FillArcBand 360 200 460 200 360 100 80 21", 0},
    {"DrawText, 20 characters", "", "DrawText \"Twenty characters ok\" 100 100", 0},
    {"DrawScaledZText, 11 characters size 3", "", "DrawScaledZText 20 \"Stroke text\" 100 100 3", 0},
    {"SaveScreenRect 180 x 100", "", "SaveScreenRect 100 100 279 199", 4500},
    {"RestoreScreenRect 180 x 100", "SaveScreenRect 100 100 279 199", "RestoreScreenRect", 4500},
    {"ReadScreenRows, 40 rows", "", "ReadScreenRows 100 40 out", 0},
    {"DrawGrid 20", "", "DrawGrid 20", 0},
    // The costliest calls known within the limits: a dot on every pixel, and a 45-degree band
    // whose line family and round ends cover the screen many times over, drawn only where its
    // lines can reach the window.
    {"DrawGridOffset 1, a dot on every pixel, Xor", "SetXorMode", "DrawGridOffset 1 0 0", 0},
    {"track 45 degrees, width 32767, round ends, Xor", "SetXorMode", "DrawTrack -10562 -10722 11283 11123 32767 2", 0},
};

// Counts line ends, so a last line without one is not counted; MeasureCosts ends each line it
// builds with one.
int Lines(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

// The instructions of the calls from line `from` on.
uint64_t Count(Backend& image, const std::string& text, const std::string& name, int from) {
  // The whole script runs, since the counted calls depend on the opening ones; the line number
  // then decides which calls enter the sum.
  const RunResult run = RunScript(ParseScript(text, name), image);
  uint64_t total = 0;
  for (const CallRecord& call : run.calls)
    if (call.line >= from) total += call.instructions.value_or(0);
  return total;
}

}  // namespace

std::vector<CostRow> MeasureCosts(Backend& image, const std::string& boardScene) {
  std::vector<CostRow> rows;
  for (const Workload& w : kWorkloads) {
    std::string text = std::string(kOpening) + w.setup + (*w.setup ? "\n" : "");
    // Taken before the measured call is appended, so it names that call's line: 4 after the three
    // opening lines, 5 when there is a setup line too.
    const int from = Lines(text) + 1;
    text += std::string(w.measured) + "\n";
    rows.push_back(CostRow{w.name, Count(image, text, w.name, from), w.bytes});
  }
  // The board scene opens graphics itself; everything after that first call counts.
  const Script board = ParseScript(boardScene, "board.calls");
  // The first statement may stand below comments, so its own line number is used rather than 1.
  const int from = board.statements.empty() ? 0 : board.statements.front().line + 1;
  rows.push_back(
      CostRow{"board scene (examples/board.calls)", Count(image, boardScene, "board.calls", from), 0});
  return rows;
}

std::string CostTableText(const std::vector<CostRow>& rows) {
  std::string text =
      "# Instructions GM720.DRV runs for each workload in the emulated PC, each REP iteration one\n"
      "# (gm720-image-compare --costs). tests/emulated/cost_table_test.cpp fails when a row\n"
      "# grows more than 10 % above its value here; a row that shrinks is updated here\n"
      "# (gm720-image-compare --costs --update).\n";
  char line[128];
  for (const CostRow& r : rows) {
    // The space after the padded name matters: a name that fills all 48 columns would otherwise
    // run into its count, and ParseCostTable could not split them.
    std::snprintf(line, sizeof line, "%-48s %12llu\n", r.name.c_str(),
                  static_cast<unsigned long long>(r.instructions));
    text += line;
  }
  return text;
}

std::optional<std::vector<CostRow>> ParseCostTable(const std::string& text, std::string& error) {
  std::vector<CostRow> rows;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    // Split from the right, because names hold blanks and digits themselves: in "FillRect 8 x 8
    // 950" the last blank before the end parts off 950, and the name ends at the 8 before the
    // padding. A trailing carriage return is dropped with the blanks.
    const size_t end = line.find_last_not_of(" \t\r");
    const size_t gap = line.find_last_of(" \t", end);
    const size_t nameEnd = gap == std::string::npos ? std::string::npos : line.find_last_not_of(" \t", gap);
    const std::string count = gap == std::string::npos ? "" : line.substr(gap + 1, end - gap);
    // Rejects a line with no name or no count. Only digits pass, as std::stoull would also take a
    // sign or stop quietly at a later letter.
    if (nameEnd == std::string::npos || count.empty() ||
        count.find_first_not_of("0123456789") != std::string::npos) {
      // n also counts the comment and empty lines skipped above, so it matches the line in the
      // file.
      error = "line " + std::to_string(n) + " is not a name and a count: " + line;
      return std::nullopt;
    }
    rows.push_back(CostRow{line.substr(0, nameEnd + 1), std::stoull(count), 0});
  }
  return rows;
}

std::vector<std::string> CostsAboveBaseline(const std::vector<CostRow>& measured,
                                            const std::vector<CostRow>& baseline, double allowed) {
  std::vector<std::string> found;
  for (const CostRow& m : measured) {
    // Where the baseline holds a name twice, the later row is the one compared.
    const CostRow* kept = nullptr;
    for (const CostRow& b : baseline)
      if (b.name == m.name) kept = &b;
    if (!kept) {
      found.push_back(m.name + ": no baseline row");
      continue;
    }
    // Growth of exactly the allowed share passes: with 1000 kept and 0.10 allowed, 1100 is
    // accepted and 1101 reported. A row that shrank is not reported. Adding 0.5 rounds the
    // percentage in the message, since 0.29 * 100 comes out just below 29.
    if (static_cast<double>(m.instructions) > static_cast<double>(kept->instructions) * (1.0 + allowed))
      found.push_back(m.name + ": " + std::to_string(m.instructions) + " instructions, more than " +
                      std::to_string(static_cast<int>(allowed * 100 + 0.5)) + " % above the " +
                      std::to_string(kept->instructions) + " kept");
  }
  // The loop above sees only measured rows; this one finds those the baseline alone has.
  for (const CostRow& b : baseline) {
    bool seen = false;
    for (const CostRow& m : measured) seen = seen || m.name == b.name;
    if (!seen) found.push_back(b.name + ": kept in the baseline but no longer measured");
  }
  return found;
}

}  // namespace gm720::host

// The image's costs stay where the kept table has them: every workload's instructions within
// 10 % above its row in bench/image_costs.txt. Counts are exact, so nothing here is timed.
#include "emulated/cost_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "emulated/emulated_backend.h"
#include "host/harness_support.h"

namespace gm720::host {
namespace {

using testing::ReadText;

// Runs the image's workloads, with the board example as one input, and compares the counts with
// the kept table, which is read from the source tree when the test runs. Each finding becomes its
// own failure, so one run lists them all.
TEST(CostTable, NoRowGrowsMoreThanTenPercentAboveTheBaseline) {
  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(GM720_IMAGE_FILE, error);
  ASSERT_TRUE(mz.has_value()) << error;
  EmulatedBackend image(std::move(*mz));
  const std::vector<CostRow> measured =
      MeasureCosts(image, ReadText(std::string(GM720_SOURCE_DIR) + "/examples/board.calls"));
  const std::optional<std::vector<CostRow>> kept =
      ParseCostTable(ReadText(std::string(GM720_SOURCE_DIR) + "/bench/image_costs.txt"), error);
  ASSERT_TRUE(kept.has_value()) << error;
  for (const std::string& finding : CostsAboveBaseline(measured, *kept, 0.10))
    ADD_FAILURE() << finding << " (gm720-image-compare --costs shows the table)";
}

// The first name holds spaces and numbers of its own, so the parser must not take 720 or 400 for a
// count. A row whose count is not a number makes the whole parse fail, and the error names the
// line.
TEST(CostTable, BaselineFilesReadBackAsWritten) {
  const std::vector<CostRow> rows = {{"FillRect 720 x 400", 121247, 72000}, {"board scene", 7, 0}};
  std::string error;
  const std::optional<std::vector<CostRow>> back = ParseCostTable(CostTableText(rows), error);
  ASSERT_TRUE(back.has_value()) << error;
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].name, "FillRect 720 x 400");
  EXPECT_EQ((*back)[0].instructions, 121247u);
  EXPECT_EQ((*back)[1].name, "board scene");
  EXPECT_FALSE(ParseCostTable("FillRect 720 x 400 many\n", error).has_value());
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

// The limit is inclusive: with 0.10 allowed over 1000, 1100 passes and 1101 is reported. A
// workload found on one side alone is reported too, so adding or removing one means updating the
// kept table.
TEST(CostTable, ARowIsHeldToItsAllowance) {
  const std::vector<CostRow> kept = {{"a", 1000, 0}, {"b", 1000, 0}, {"gone", 5, 0}};
  const std::vector<CostRow> measured = {{"a", 1100, 0}, {"b", 1101, 0}, {"new", 1, 0}};
  const std::vector<std::string> found = CostsAboveBaseline(measured, kept, 0.10);
  ASSERT_EQ(found.size(), 3u);
  // A match at position 0 means the finding starts with this text. Findings for measured rows come
  // first, then kept rows that were not measured.
  EXPECT_EQ(found[0].rfind("b: 1101", 0), 0u);
  EXPECT_EQ(found[1].rfind("new: no baseline", 0), 0u);
  EXPECT_EQ(found[2].rfind("gone: kept", 0), 0u);
}

}  // namespace
}  // namespace gm720::host

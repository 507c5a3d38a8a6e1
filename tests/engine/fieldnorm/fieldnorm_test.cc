// The fieldnorm id table and the reader of a field's norm bytes.
#include <gtest/gtest.h>

#include "engine/fieldnorm/fieldnorm_reader.h"
#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

TEST(FieldNormIdTable, HoldsTheLengthOfEveryId) {
  const std::pair<int, std::uint32_t> rows[] = {
      {0, 0},         {1, 1},          {39, 39},          {40, 40},           {41, 42},          {48, 56},
      {49, 60},       {56, 88},        {64, 152},         {100, 3096},        {128, 32792},      {200, 16777240},
      {254, 1879048216}, {255, 2013265944},
  };
  for (const auto& [id, length] : rows) EXPECT_EQ(FieldNormIdTable[id], length) << id;
  // A strictly rising table gives no two ids the same length. With 0 at id 0 and 40 at id 40 it
  // also forces each id up to 40 to equal its length; id 41 is the first to skip, to 42.
  for (int id = 1; id < 256; ++id) EXPECT_LT(FieldNormIdTable[id - 1], FieldNormIdTable[id]) << id;
}

TEST(FieldNormReader, ReadsOneIdPerDocOrAConstant) {
  // Three bytes cover docs 0 to 2: doc 1 has id 41, hence length 42, and doc 3 must throw.
  const auto reader = FieldNormReader::over(OwnedBytes::from_vector({3, 41, 0}));
  EXPECT_EQ(reader.fieldnorm_id(1), 41);
  EXPECT_EQ(reader.fieldnorm(1), 42u);
  EXPECT_FALSE(reader.constant_id().has_value());
  EXPECT_THROW(static_cast<void>(reader.fieldnorm_id(3)), InvariantViolation);

  const auto constant = FieldNormReader::constant();
  // A constant reader has no bytes behind it and so no upper limit on the doc id.
  EXPECT_EQ(constant.fieldnorm_id(12345), 1);
  EXPECT_EQ(constant.constant_id(), 1);
}

}  // namespace
}  // namespace orvalin

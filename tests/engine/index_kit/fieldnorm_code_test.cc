// The one-byte field-norm code: the id table and the id a token count is written as.
#include <gtest/gtest.h>

#include "tools/engine_kit/index/fieldnorm_code.h"

namespace orvalin::kit {
namespace {

TEST(FieldNormCodeTest, IdsStandForTheTableLengths) {
  const std::pair<int, std::uint32_t> rows[] = {
      {0, 0},     {39, 39},     {40, 40},       {41, 42},         {48, 56},         {49, 60},
      {56, 88},   {64, 152},    {100, 3096},    {128, 32792},     {200, 16777240},  {254, 1879048216},
      {255, 2013265944},
  };
  for (const auto& [id, length] : rows) EXPECT_EQ(fieldnorm_id_to_length(static_cast<std::uint8_t>(id)), length) << id;
}

TEST(FieldNormCodeTest, ATokenCountIsWrittenAsTheLargestIdNotAboveIt) {
  const std::pair<std::uint64_t, int> rows[] = {
      {0, 0},      {1, 1},      {39, 39},     {40, 40},           {41, 40},          {42, 41},
      {59, 48},    {60, 49},    {3095, 99},   {3096, 100},        {2013265943, 254}, {2013265944, 255},
      {~0ULL, 255},
  };
  for (const auto& [count, id] : rows) EXPECT_EQ(fieldnorm_id_of(count), id) << count;
  // Every id is its own length's code.
  for (int id = 0; id < 256; ++id) {
    EXPECT_EQ(fieldnorm_id_of(fieldnorm_id_to_length(static_cast<std::uint8_t>(id))), id);
  }
}

}  // namespace
}  // namespace orvalin::kit

/*
 * Writes a columnar file with a row count and no columns; a failed write marks the running test as
 * failed and returns no bytes.
 */
#include <gtest/gtest.h>

#include "tools/engine_kit/columnar/reader/columnar_writer.h"

namespace orvalin::testing {

std::vector<std::uint8_t> columnar_file_without_columns(std::uint32_t num_rows) {
  kit::ColumnarFileInput input;
  input.num_rows = num_rows;
  auto written = kit::write_columnar_file(input);
  if (!written) {
    ADD_FAILURE() << written.error();
    return {};
  }
  return written->bytes;
}

}  // namespace orvalin::testing

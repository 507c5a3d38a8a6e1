#pragma once
// The columnar file of a segment, which holds all its fast-field columns:
//
//   column data | column directory (D bytes) | D (u64) | num_rows (u32) | version (u32) | magic (u32)
//
// The directory is an SSTable dictionary whose keys are column name, 0x00, type code, and whose
// values are the columns' byte ranges in the column data. Opening reads the footers and the
// directory's index only; no column byte is read.
#include <cstdint>
#include <memory>

#include "engine/schema/schema.h"
#include "engine/sstable/dictionary.h"
#include "engine/storage/file_slice.h"
#include "engine/storage/io_error.h"

namespace orvalin {

inline constexpr std::size_t kColumnarFooterSize = 20;
inline constexpr std::uint32_t kColumnarMagic = 0x42777102;
// The format versions the reader knows: they differ only in the multivalued index layout.
inline constexpr std::uint32_t kColumnarVersion1 = 1;
inline constexpr std::uint32_t kColumnarVersion2 = 2;

class ColumnarReader {
 public:
  ColumnarReader(SSTableDictionary column_directory, FileSlice column_data, std::uint32_t format_version,
                 std::uint32_t num_rows)
      : column_directory_(std::move(column_directory)),
        column_data_(std::move(column_data)),
        format_version_(format_version),
        num_rows_(num_rows) {}

  const SSTableDictionary& column_directory() const { return column_directory_; }
  const FileSlice& column_data() const { return column_data_; }
  std::uint32_t format_version() const { return format_version_; }
  std::uint32_t num_rows() const { return num_rows_; }

 private:
  SSTableDictionary column_directory_;
  FileSlice column_data_;
  std::uint32_t format_version_;
  std::uint32_t num_rows_;
};

using SharedColumnarReader = std::shared_ptr<const ColumnarReader>;

// A segment's opened fast fields: its columnar file and the index's schema.
struct FastFieldReaders {
  SharedColumnarReader columnar;
  SchemaHandle schema;
};

// Opens the body of a segment's fast-field file. Errors: "Invalid data" (invalid data) for a
// wrong magic or a version other than 1 and 2; the directory's errors unchanged; invalid data
// for a file shorter than its footer or a directory longer than the bytes before the footer.
IoResult<FastFieldReaders> open_columnar_reader(FileSlice file, SchemaHandle schema);

}  // namespace orvalin

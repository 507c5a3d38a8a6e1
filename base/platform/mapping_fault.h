#pragma once
// Ending the program with one line when a mapped file changes under it. Reading a page of a
// mapping that lies past the end of its file (another program cut the file short or copied a
// smaller one over it) raises SIGBUS, which would otherwise end the program without a word.
// Mappings are remembered in a fixed table that the signal handler reads without locks.
#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace tolvaran {

// Remembers a mapped range and the file it shows; gives the entry's number for
// forget_mapped_range, or -1 when the table is full (a fault there then goes to the handler
// that was installed before).
int remember_mapped_range(const void* start, std::size_t size, std::string_view path);
void forget_mapped_range(int entry);

// Installs the handler: a fault inside a remembered range writes `lead`, the file's path and
// `tail` as one line to standard error and ends the program at once with `exit_status` (the
// line goes in one write that never waits: it is lost when standard error is full); a fault
// elsewhere goes to the handler that was there before. Call once, before other threads start.
Result<void> install_mapping_fault_handler(std::string_view lead, std::string_view tail, int exit_status);

}  // namespace tolvaran

#pragma once
// Whether the process's standard streams are attached to a terminal.
namespace tolvaran {

// True when standard input reads from a terminal rather than a file or a pipe.
bool standard_input_is_console();

// True when standard output writes to a terminal, which shows colour sequences; false for a
// file or a pipe.
bool standard_output_is_console();

}  // namespace tolvaran

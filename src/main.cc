/*
 * Copies the command line into strings; run_program's result becomes the exit status.
 */
#include <string>
#include <vector>

#include "src/shell/program_entry.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  return tolvaran::run_program(arguments);
}

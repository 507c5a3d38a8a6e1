#pragma once
// Flags of descriptors that other libraries open (sockets of the network library).

namespace tolvaran {

// Keeps `fd` out of programs started later (close-on-exec), so that a browser or a program
// copy never inherits it and holds a listening port.
void keep_out_of_child_processes(int fd);

}  // namespace tolvaran

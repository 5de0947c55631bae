// The program's own file, opened once for the whole run. Everything the setup reads of its
// payload comes through this one handle, never through a second open by the file's name: the
// name can be given to another file while the setup runs, the open file cannot.
#pragma once

#include <cstdint>

namespace platform {

// Opens the file the running program was started from: read access, shared with readers only,
// so that while the setup runs nobody can write it, rename it or delete it. Made first thing;
// later calls (and the first read, if nothing opened it before) use the same result. False
// when it could not be opened (for one, when someone holds it with write or delete access).
bool OpenProgramFile();

// Reads size bytes at offset of the program's file into buffer: false when the file is not
// open or holds fewer bytes there. Threads may share it; a read that goes on from where the
// last one ended costs no seek.
bool ReadProgramFile(std::uint64_t offset, void* buffer, std::uint32_t size);

} // namespace platform

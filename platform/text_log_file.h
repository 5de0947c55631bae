// A text log written through a text-mode C stream: lines end in CR LF, bytes are written as
// the program holds them, and the file stays open to other programs, which may read it meanwhile.
#pragma once

#include "platform/unique_owner.h"

namespace platform {

class TextLogFile {
public:
    enum class Mode { Empty, Append };

    TextLogFile() = default;
    // A file that cannot be opened gives a log that writes nothing.
    TextLogFile(const char* path, Mode mode);

    explicit operator bool() const { return static_cast<bool>(stream_); }
    // Writes head and tail as one line and flushes it.
    void WriteLine(const char* head, const char* tail = "");

private:
    UniqueFileStream stream_;
};

} // namespace platform

/*
 * Opens a shared C stream, truncating or appending by mode. Its lines are each flushed, and a
 * failed open turns every write into nothing.
 */
#include "platform/text_log_file.h"

#include <share.h>

namespace platform {

TextLogFile::TextLogFile(const char* path, Mode mode)
    : stream_(_fsopen(path, mode == Mode::Empty ? "wt" : "at", _SH_DENYNO))
{
}

void TextLogFile::WriteLine(const char* head, const char* tail)
{
    if (!stream_) return;
    std::fputs(head, stream_.Get());
    std::fputs(tail, stream_.Get());
    std::fputs("\n", stream_.Get()); // the text-mode stream writes CR LF
    // Flushing each line lets other programs reading the file see it at once.
    std::fflush(stream_.Get());
}

} // namespace platform

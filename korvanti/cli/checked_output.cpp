/*
 * Provides a stream buffer that writes to a raw file descriptor and keeps the first write or close
 * error, so a command-line run can report it and fail at exit. Flush drains the put area with
 * repeated writes, and overflow and sync both go through it. Close flushes, closes the descriptor
 * once and returns the recorded error. FinishOutput turns that error into a message and a nonzero
 * exit status.
 */
#include "checked_output.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korvanti {

namespace {

// The system's write and close of a descriptor: the count written or -1 with
// errno set; 0 or -1 with errno set.
long WriteSome(int fd, const char* bytes, size_t count) {
#if defined(_WIN32)
    // Each call is capped because _write takes an unsigned count; Flush loops for the rest.
    return _write(fd, bytes, static_cast<unsigned>(count > 0x10000000u ? 0x10000000u : count));
#else
    return static_cast<long>(write(fd, bytes, count));
#endif
}

int CloseDescriptor(int fd) {
#if defined(_WIN32)
    return _close(fd);
#else
    return close(fd);
#endif
}

}  // namespace

bool DescriptorOutput::Flush() {
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
        const long n = WriteSome(fd_, next, static_cast<size_t>(pptr() - next));
        // An interrupted write is simply retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes is recorded as ENOSPC, so the loop cannot spin without
            // progress.
            error_ = n < 0 ? errno : ENOSPC;
        } else {
            next += n;
        }
    }
    // The put area is reset even after an error, so unwritten bytes are dropped.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (closed_ || !Flush()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync() { return !closed_ && Flush() ? 0 : -1; }

int DescriptorOutput::Close() {
    if (!closed_) {
        Flush();
        closed_ = true;
        if (CloseDescriptor(fd_) != 0 && error_ == 0) {
            error_ = errno;
        }
    }
    return error_;
}

int FinishOutput(DescriptorOutput& out, int status, std::ostream& err) {
    const int error = out.Close();
    if (error == 0) {
        return status;
    }
    err << "korvanti-cli: write error: " << std::strerror(error) << '\n';
    err.flush();
    // An existing nonzero status is kept, and a success becomes 1.
    return status == 0 ? 1 : status;
}

}  // namespace korvanti

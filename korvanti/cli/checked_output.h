// korvanti-cli's stdout: every write is checked, and so are the last flush
// and the close at exit, so that output lost to a full disk or a closed
// device ends the program with an error rather than a silent success.
#pragma once
#include <ostream>
#include <streambuf>

namespace korvanti {

// A stream buffer that writes to a file descriptor (stdout: 1) and keeps the
// first error. Once a write has failed, later output is dropped.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    // Writes out what is still buffered (Close has not been called when the
    // program ends early); the descriptor stays open.
    ~DescriptorOutput() override { Flush(); }
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Writes what is buffered and closes the descriptor. The error number of
    // the first write, flush or close that failed; 0 when none did.
    int Close();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes out the buffer; false once any write has failed.
    bool Flush();

    int fd_;
    int error_ = 0;
    bool closed_ = false;
    char buffer_[4096];
};

// korvanti-cli's exit status once its stdout is closed: `status` when
// nothing was lost; otherwise one line on `err`, "korvanti-cli: write error:
// " and the system's reason, and at least 1.
int FinishOutput(DescriptorOutput& out, int status, std::ostream& err);

}  // namespace korvanti

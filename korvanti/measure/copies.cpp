/*
 * Measures a test on several copies at once, each in its own worker process, and combines their
 * reports into one score. CopiesRunner keeps its workers between measurements and talks to each
 * over a line protocol: it sends "run <code> <loops>" and expects "ready", then sends "go" and
 * reads back "done <score> <timed ms> <begin> <end> [state]". RunCopyWorker is the worker's side
 * of that exchange. MeasureOnce swaps in a clock source that records the test's own timed
 * stretches, through a file-level pointer set only while a test runs. A failure in MeasureCopies
 * stops all workers, so the next measurement starts new ones.
 */
#include "copies.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "milli_clock.h"

namespace korvanti {

const char* const kCopyWorkerOption = "--copy-worker";

// Adds up work as score times timed ms, then divides it by the wall span from the earliest begin
// to the latest end, less the smallest untimed part of any copy. For example, two copies with
// score 100 each time 1000 ms, one from 0 to 1.2 s and one from 0.1 to 1.2 s, so their untimed
// parts are 200 and 100 ms; 200000 / (1200 - 100) gives 181.
uint64_t CopiesScore(const std::vector<CopyReport>& reports) {
    if (reports.empty()) {
        return 0;
    }
    double work = 0.0;
    double firstBegin = reports[0].beginSeconds;
    double lastEnd = reports[0].endSeconds;
    double untimedMs = -1.0;
    for (const CopyReport& report : reports) {
        work += static_cast<double>(report.score) * static_cast<double>(report.timedMs);
        firstBegin = std::min(firstBegin, report.beginSeconds);
        lastEnd = std::max(lastEnd, report.endSeconds);
        const double outside =
            std::max(0.0, (report.endSeconds - report.beginSeconds) * 1000.0 - static_cast<double>(report.timedMs));
        // untimedMs starts at -1 to mark it unset, so the first report sets it.
        untimedMs = untimedMs < 0.0 ? outside : std::min(untimedMs, outside);
    }
    const double ms = (lastEnd - firstBegin) * 1000.0 - untimedMs;
    // Also catches NaN. A zero or negative span gives 0, which MeasureCopies reports as a failure.
    if (!(ms > 0.0)) {
        return 0;
    }
    return static_cast<uint64_t>(work / ms);
}

// One worker process and what it has written that is not yet a whole line.
struct CopiesRunner::Worker {
    std::unique_ptr<CopyProcess> process;
    std::string pending;

    bool Send(const std::string& line) { return process->Write(line + "\n"); }
    // The next line without its end; false when the worker ended first.
    bool Receive(std::string& line) {
        for (;;) {
            // Lines already buffered are returned before reading more, and a trailing '\r' is
            // dropped so CRLF lines match too.
            const size_t end = pending.find('\n');
            if (end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return true;
            }
            char buffer[256];
            const long n = process->Read(buffer, sizeof buffer);
            // A read of 0 or less counts as the worker having ended; partial text left in pending
            // is not returned.
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
};

CopiesRunner::CopiesRunner(std::string program) : program_(std::move(program)) {}

CopiesRunner::~CopiesRunner() { Stop(); }

// Clears workers_, which destroys each worker and its CopyProcess.
void CopiesRunner::Stop() { workers_.clear(); }

bool CopiesRunner::Fail(const std::string& why) {
    error_ = why;
    // A worker that failed may be in any state: the next measurement starts
    // afresh.
    Stop();
    return false;
}

bool CopiesRunner::StartWorkers(int copies) {
    // Existing workers are kept and only the shortfall is started. More workers than copies may
    // remain, but only the first copies of them are used.
    while (static_cast<int>(workers_.size()) < copies) {
        std::string why;
        auto worker = std::make_unique<Worker>();
        worker->process = StartCopyProcess(program_, kCopyWorkerOption, why);
        if (worker->process == nullptr) {
            return Fail("a copy could not start: " + why);
        }
        workers_.push_back(std::move(worker));
    }
    return true;
}

bool CopiesRunner::MeasureCopies(const TestRow& row, int32_t loops, int copies, uint64_t& score) {
    // Reports and error are cleared first, so after a failure they hold only this call's results.
    reports_.clear();
    error_.clear();
    if (copies < 1) {
        error_ = "no copies to run";
        return false;
    }
    if (!StartWorkers(copies)) {
        return false;
    }
    const std::string job = std::string("run ") + row.code + " " + std::to_string(loops);
    std::string line;
    // Every job goes out before any answer is read, and "go" goes out only after every copy has
    // said "ready". This way the copies prepare in parallel and begin as close together as the
    // sends allow.
    for (int i = 0; i < copies; ++i) {
        if (!workers_[i]->Send(job)) {
            return Fail("a copy ended unexpectedly");
        }
    }
    for (int i = 0; i < copies; ++i) {
        if (!workers_[i]->Receive(line)) {
            return Fail("a copy ended unexpectedly");
        }
        if (line != "ready") {
            return Fail("a copy answered: " + line);
        }
    }
    for (int i = 0; i < copies; ++i) {
        if (!workers_[i]->Send("go")) {
            return Fail("a copy ended unexpectedly");
        }
    }
    for (int i = 0; i < copies; ++i) {
        if (!workers_[i]->Receive(line)) {
            return Fail("a copy ended unexpectedly");
        }
        std::istringstream answer(line);
        std::string word;
        CopyReport report;
        answer >> word >> report.score >> report.timedMs >> report.beginSeconds >> report.endSeconds;
        // The five fields must all parse and the word must be "done". An "error ..." answer fails
        // here, with the worker's text in the message.
        if (word != "done" || !answer) {
            return Fail("a copy answered: " + line);
        }
        // After the whitespace, the rest of the line is the copy's state text, which is empty when
        // the worker sent none.
        answer >> std::ws;
        std::getline(answer, report.state);
        reports_.push_back(report);
    }
    // reports_ keeps each copy's report in worker order.
    score = CopiesScore(reports_);
    if (score == 0) {
        return Fail("the copies timed no work");
    }
    return true;
}

namespace {

// The kernel's own timed stretches: the clock readings of a test come in
// pairs, the start and the end of each stretch it times.
struct TimedStretches {
    MilliClockSource source = nullptr;  // the clock in place before; nullptr: the system's
    SecondsClock steady = nullptr;
    int64_t ms = 0;
    bool open = false;
    MilliClock begin;
    double firstBegin = -1.0;  // the steady clock at the first stretch's start
    double lastEnd = -1.0;     // and at the latest stretch's end
};
// Points at MeasureOnce's local record only while its test runs. ReadAndTime dereferences it, so
// it must not be called at any other time.
TimedStretches* stretches = nullptr;

// Each call alternately opens and closes a stretch. The elapsed ms of each open-close pair is
// added, and the steady clock is read at the first opening and at every closing.
MilliClock ReadAndTime() {
    // Reads the clock source that was in place before, so a source set earlier still drives the
    // times.
    const MilliClock now = stretches->source != nullptr ? stretches->source() : ReadSystemMilliClock();
    if (stretches->open) {
        stretches->ms += ElapsedMs(stretches->begin, now);
        stretches->lastEnd = stretches->steady();
    } else {
        stretches->begin = now;
        if (stretches->firstBegin < 0.0) {
            stretches->firstBegin = stretches->steady();
        }
    }
    stretches->open = !stretches->open;
    return now;
}

// Measures `row` once, answering what it did.
std::string MeasureOnce(const TestRow& row, int32_t loops, CopyStateHook state, SecondsClock clock) {
    TimedStretches timed;
    timed.steady = clock;
    stretches = &timed;
    // SetMilliClockSource returns the source it replaces, which is kept and put back after the
    // run.
    timed.source = SetMilliClockSource(ReadAndTime);
    uint32_t score = 0;
    bool outOfMemory = false;
    try {
        // Only std::bad_alloc is caught here, and it is turned into an error answer.
        score = row.run(loops);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    SetMilliClockSource(timed.source);
    stretches = nullptr;
    if (outOfMemory) {
        return "error out of memory";
    }
    // A test that timed no stretch ran from this answer's start to its end.
    const double end = timed.lastEnd >= 0.0 ? timed.lastEnd : clock();
    const double begin = timed.firstBegin >= 0.0 ? timed.firstBegin : end;
    char line[160];
    std::snprintf(line, sizeof line, "done %" PRIu32 " %" PRId64 " %.9f %.9f", score, timed.ms, begin, end);
    std::string answer = line;
    if (state != nullptr) {
        // When a hook is given, its state text follows after a space.
        answer += " " + state(row.code);
    }
    return answer;
}

}  // namespace

int RunCopyWorker(std::istream& in, std::ostream& out, const RunTable& table, CopyStateHook state,
                  SecondsClock clock) {
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream request(line);
        std::string word;
        char code = '\0';
        long long loops = -1;
        // code is read as one character after the word. A missing or non-numeric loops leaves the
        // stream failed, and the request is refused below.
        request >> word >> code >> loops;
        const TestRow* row = FindTestByCode(table.rows, table.rowCount, code);
        // loops must lie from 0 to the row's maxLoops(). A refused request gets an error line, and
        // the worker waits for the next request.
        if (word != "run" || !request || row == nullptr || loops < 0 || loops > row->maxLoops()) {
            out << "error not a test to run: " << line << std::endl;
            continue;
        }
        // std::endl flushes, so the runner sees each answer as soon as it is written.
        out << "ready" << std::endl;
        // An input that ends after "ready" ends the worker.
        if (!std::getline(in, line)) {
            break;
        }
        // A trailing '\r' is accepted, since getline keeps it.
        if (line != "go" && line != "go\r") {
            out << "error expected go: " << line << std::endl;
            continue;
        }
        out << MeasureOnce(*row, static_cast<int32_t>(loops), state, clock) << std::endl;
    }
    // Returns 0 however many requests failed.
    return 0;
}

}  // namespace korvanti

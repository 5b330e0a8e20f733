/*
 * Builds one self-contained HTML page for a fleet of machines and returns it as a string. The Page
 * class holds references to the input, its Fleet and the machine vector. Its constructor decides
 * which machines the charts show, and Write then appends every section to out_ in a fixed order:
 * skipped files, the index chart, one chart per catalogue test, the table of every machine, the
 * verdicts when the set is compared, runs over time, drives, grouped descriptions and the footer.
 * Machine texts such as labels, files, run times and reasons pass through FleetText before they
 * are written. FleetPage builds and writes a Page in one expression, so the references never
 * outlive the input.
 */
#include "fleet_page.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>

#include "fixed_text.h"
#include "html_page.h"
#include "page_text.h"
#include "performance_report.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// A bar of a chart's largest value is this many units of its picture wide.
constexpr int64_t kScale = 1000;

// The whole style sheet, written into the page's head so the page needs no other file. Its class
// names (base, bar, copies, whisker, gap, na, mark and the table classes) are the ones the markup
// below writes, so renaming one on either side alone loses its style.
const char kStyle[] =
    ":root{--bar:#2b6cb8;--base:#e38a2e;--copies:#8fb4e3;--rule:#dcdfe4}\n"
    "*{box-sizing:border-box}\n"
    "html{-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
    "body{margin:0 auto;max-width:1200px;padding:16px;font:14px/1.35 \"Segoe UI\",\"DejaVu Sans\",Arial,"
    "sans-serif;color:#1f2328;background:#fff}\n"
    "h1{font-size:22px;margin:0 0 6px;font-weight:600}\n"
    "h2{font-size:16px;margin:18px 0 4px;padding-bottom:3px;border-bottom:2px solid var(--rule)}\n"
    "h3{font-size:14px;margin:10px 0 2px}\n"
    ".note{margin:2px 0;color:#57606a;font-size:12px}\n"
    // A label stands in a note and a heading (the baseline's, a series'),
    // and a host's name may be longer than a phone is wide.
    "p.note,h3{overflow-wrap:anywhere}\n"
    "table{border-collapse:collapse}\n"
    ".chart{width:100%;table-layout:fixed}\n"
    ".chart th,.chart td{padding:1px 6px;vertical-align:middle}\n"
    ".chart th{text-align:left;font-weight:400;overflow-wrap:anywhere}\n"
    ".chart td.num{text-align:right;font-variant-numeric:tabular-nums}\n"
    ".chart tr.base th{font-weight:700}\n"
    "col.label{width:32%}col.num{width:26%}\n"
    "svg.bar{display:block;width:100%;height:12px}\n"
    "rect.bar{fill:var(--bar)}tr.base rect.bar{fill:var(--base)}rect.copies{fill:var(--copies)}\n"
    "line.whisker{stroke:#1f2328;stroke-width:1.5px}\n"
    ".mark{font-size:11px;color:#9a5412;font-weight:700}\n"
    ".na{color:#8c959f}\n"
    ".skipped li{overflow-wrap:anywhere}\n"
    ".wide{overflow-x:auto;max-width:100%}\n"
    ".grid th,.grid td{padding:2px 8px;border-bottom:1px solid var(--rule);text-align:left;vertical-align:top;"
    "overflow-wrap:break-word}\n"
    ".grid td.num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    ".grid thead th{font-weight:600}\n"
    ".chart tr.gap td{padding:3px 6px;color:#57606a;font-size:12px;border:1px dashed var(--rule);"
    "border-width:1px 0}\n"
    ".note .n,.members span{display:inline-block}\n"
    ".machines{width:max-content;font-size:13px}.machines th,.machines td{padding:2px 5px}.machines td{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    ".machines td.t{text-align:left}"
    ".machines tbody th{font-weight:400}.machines tr.base th{font-weight:700}.grid td.na{color:#8c959f}\n"
    ".machines tbody th,.series td:nth-child(2),.drives td:first-child{min-width:9em}\n"
    ".descriptions td{min-width:5em}.descriptions td.members{min-width:16em;max-width:40em}\n"
    // A label longer than the machines column may be wide breaks within it;
    // shorter ones stay whole.
    ".descriptions td.members span{max-width:100%}\n"
    ".series td:first-child{white-space:nowrap}\n"
    "footer{margin-top:14px;padding-top:4px;border-top:1px solid var(--rule);color:#6a737d;font-size:12px}\n"
    "@media (max-width:600px){body{padding:10px 8px}.chart th,.chart td{padding:1px 3px}}\n"
    "@media print{body{max-width:none;padding:0;font-size:10px}h2{break-after:avoid}"
    ".chart tr,.grid tr{break-inside:avoid}.wide{overflow:visible}}\n";

// The style of what a compared set adds: the verdicts' table, a greyed "~".
const char kVerdictStyle[] =
    ".verdicts td{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}"
    ".verdicts td.t{text-align:left;white-space:normal;min-width:12em}\n"
    ".verdicts td.same,.verdicts td.same .note{color:#a0a7b0}.verdicts td .note{display:block}\n";

// A figure of a chart's narrow number column: grouped, and free to break
// after a group separator where the column is narrower than the figure.
std::string ChartNumber(int64_t value) {
    // The figure arrives grouped, so a break opportunity may only follow a comma and never splits
    // a group of digits.
    std::string text = GroupedNumber(value);
    // The next search starts at at + 6, past the comma and the five inserted characters of
    // "<wbr>". For "1,234,567" the first comma is at 1; the text becomes "1,<wbr>234,567", and the
    // search from 7 finds the second comma at 10.
    for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 6)) {
        text.insert(at + 1, "<wbr>");
    }
    return text;
}

std::string Bar(int64_t value, int64_t largest, const char* kind) {
    // The width is in units of the 1000-wide picture, with any positive value given at least 1 so
    // it stays visible. For example, 250 of 1000 gives 250, and 1 of 5000 gives 0, which is raised
    // to 1. A zero value or a zero largest draws nothing. Callers cap the values they pass so that
    // value * kScale stays within int64_t.
    const int64_t width = largest > 0 && value > 0 ? std::max<int64_t>(1, value * kScale / largest) : 0;
    // A copies bar is a strip 4 high at y 8, along the bottom of the 10-high picture, so it shows
    // over the full-height score bar drawn before it.
    return "<rect class=\"" + std::string(kind) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           (std::string(kind) == "copies" ? "4\" y=\"8" : "10") + "\"/>";
}

// A column of the descriptions table: its heading and a machine's text.
struct DescriptionField {
    // The column's heading, escaped when written.
    std::string name;
    // The machine's text for the column. An empty text counts as no value when columns are chosen
    // and groups compared.
    std::function<std::string(const Machine&)> text;
};

// Writes the page section by section into out_. The charted rows and their gaps are settled once
// in the constructor and shared by the index chart and every test chart.
class Page {
public:
    // When the order fits the chart size, every machine is charted in order of index and there are
    // no gaps.
    explicit Page(const FleetPageInput& input) : input_(input), fleet_(input.fleet), machines_(*fleet_.machines) {
        const std::vector<size_t>& order = fleet_.order;
        if (order.size() <= kFleetChartMachines) {
            charted_ = order;
            return;
        }
        // The highest and the lowest: the outliers an operator looks for.
        // The baseline, the measure of every index, stays on the charts
        // wherever it ranks, with the machines left out on either side of it
        // counted.
        constexpr size_t half = kFleetChartMachines / 2;
        // As an example, take 25 machines with half 5 and the baseline at rank 12. Ranks 0–4 are
        // charted, gap {5, 7} counts ranks 5–11, and the baseline becomes row 5. Gap {6, 7} counts
        // ranks 13–19, and the lowest five are ranks 20–24.
        const size_t lowest = order.size() - half;  // rank of the first of the lowest
        charted_.assign(order.begin(), order.begin() + half);
        size_t from = half;  // rank of the first machine not yet charted or counted
        // Only the middle ranks are searched. A baseline among the highest or the lowest is
        // charted anyway and leaves baselineKept_ false.
        for (size_t rank = half; rank < lowest; ++rank) {
            if (static_cast<int>(order[rank]) == fleet_.baseline) {
                // The gap goes before the row the baseline is about to take. A baseline right
                // after the highest makes a gap of 0 machines, which Gap writes nothing for.
                gaps_.push_back({charted_.size(), rank - from});
                charted_.push_back(order[rank]);
                from = rank + 1;
                baselineKept_ = true;
            }
        }
        // The last gap counts the machines after the baseline, or after the highest when the
        // baseline was not in the middle, and stands before the first of the lowest.
        gaps_.push_back({charted_.size(), lowest - from});
        charted_.insert(charted_.end(), order.begin() + lowest, order.end());
    }

    std::string Write() {
        // The title is plural except for exactly one machine, so 0 machines reads "0 machines
        // compared".
        const std::string title =
            std::to_string(machines_.size()) + (machines_.size() == 1 ? " machine" : " machines") + " compared";
        out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>" +
                title + "</title>\n<style>\n" + kStyle + (fleet_.compared ? kVerdictStyle : "") + "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
        // Only with machines, since Label reads machines_[baseline] and baseline is 0 even for an
        // empty set.
        if (!machines_.empty()) {
            out_ += "<p class=\"note\">Baseline: " + Label(fleet_.baseline) +
                    ". For every test a longer bar is better (more work per second).</p>\n";
        }
        // The explanation appears only when the constructor left machines out of the charts.
        if (charted_.size() < machines_.size()) {
            const size_t half = kFleetChartMachines / 2;
            out_ += "<p class=\"note\">The charts show the " + std::to_string(half) +
                    " machines of highest index and the " + std::to_string(half) +
                    " of lowest (machines without an index last) of " + GroupedNumber(machines_.size()) +
                    (baselineKept_ ? ", and the baseline" : "") +
                    "; the table of every machine below holds them all.</p>\n";
        }
        Skipped();
        IndexChart();
        for (size_t i = 0; i < kTestCount; ++i) {
            TestChart(kTestCatalogue[i]);
        }
        EveryMachine();
        Verdicts();
        Series();
        Drives();
        Descriptions();
        Foot();
        out_ += "</body>\n</html>\n";
        return out_;
    }

private:
    // ShownLabel turns control characters into spaces first, so a line break in a label cannot
    // split the heading cell, and the result is then escaped.
    std::string Label(size_t position) const { return FleetText(ShownLabel(machines_[position].label)); }

    // A noisy machine's mark, its run's note as its title; the note is in
    // the descriptions too.
    std::string NoisyMark(size_t position) const {
        // NoteText gives "" for a machine that is not noisy, and such a machine gets no mark at
        // all.
        const std::string note = NoteText(machines_[position], " ");
        return note.empty() ? "" : " <span class=\"mark\" title=\"" + FleetText(note) + "\">noisy</span>";
    }

    // No section is written when every file was read.
    void Skipped() {
        if (fleet_.skipped->empty()) {
            return;
        }
        out_ += "<h2>Files not read</h2>\n<ul class=\"skipped\">\n";
        for (const SkippedFile& file : *fleet_.skipped) {
            out_ += "<li>" + FleetText(file.file) + ": " + FleetText(file.reason) + "</li>\n";
        }
        out_ += "</ul>\n";
    }

    // Opens a three-column chart table (label, bar, number) whose body the caller fills and
    // closes.
    void ChartHead(const std::string& title, const std::string& note) {
        out_ += "<h2>" + title + "</h2>\n<p class=\"note\">" + note +
                "</p>\n<table class=\"chart\"><colgroup><col class=\"label\"><col><col class=\"num\">"
                "</colgroup>\n<tbody>\n";
    }

    // Between the highest and the lowest of a chart, the machines left out.
    void Gap(size_t row) {
        // All gaps recorded for this row are written before the machine's row. Zero counts are
        // skipped.
        for (const ChartGap& gap : gaps_) {
            if (gap.row == row && gap.machines > 0) {
                out_ += "<tr class=\"gap\"><td colspan=\"3\">&#x22EE; " + GroupedNumber(gap.machines) +
                        (gap.machines == 1 ? " machine" : " machines") +
                        " between, in the table of every machine</td></tr>\n";
            }
        }
    }

    // Writes the row start, the label cell and the opening of the bar cell; the caller writes the
    // bar and the number cell and closes the row. The base class gives the baseline's bar the
    // --base fill.
    void RowStart(size_t position) {
        const bool base = static_cast<int>(position) == fleet_.baseline;
        out_ += std::string("<tr") + (base ? " class=\"base\"" : "") + "><th>" + Label(position) +
                (base ? " <span class=\"mark\">baseline</span>" : "") + NoisyMark(position) + "</th><td>";
    }

    void IndexChart() {
        if (charted_.empty()) {
            return;  // no machine: the page is its heading and the files not read
        }
        ChartHead("Index",
                  "The geometric mean of each machine&#x2019;s ratios to the baseline&#x2019;s scores over the "
                  "processor and memory tests both have, times 100 (the baseline is 100); the tests it rests on "
                  "in brackets. Higher is better.");
        // The largest is taken over charted machines only, so the bars measure against what the
        // chart shows.
        double largest = 0.0;
        for (size_t position : charted_) {
            largest = std::max(largest, fleet_.indexes[position].value);
        }
        for (size_t row = 0; row < charted_.size(); ++row) {
            const size_t position = charted_[row];
            const MachineIndex& index = fleet_.indexes[position];
            Gap(row);
            RowStart(position);
            // The double quotient is truncated. An index of 87.5 against a largest of 125 gives
            // 700 of 1000. A known index gets at least 1, and an unknown one gets no bar.
            const int64_t width =
                index.known && largest > 0 ? std::max<int64_t>(1, static_cast<int64_t>(index.value / largest * kScale))
                                           : 0;
            // The viewBox is 1000 wide to match kScale, and preserveAspectRatio none stretches it
            // to the column's width.
            out_ += "<svg class=\"bar\" viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\"><rect class=\"bar\" "
                    "width=\"" + std::to_string(width) + "\" height=\"10\"/></svg></td><td class=\"num\">";
            out_ += index.known ? IndexText(index) + " (" + std::to_string(index.tests) + ")"
                                : "<span class=\"na\">n/a</span>";
            out_ += "</td></tr>\n";
        }
        out_ += "</tbody></table>\n";
    }

    void TestChart(const TestRow& test) {
        // largest grows to cover the score, the whisker's high end and the copies score. This
        // keeps every mark within the 1000 units of the picture.
        int64_t largest = 0;
        bool any = false;
        for (size_t position : charted_) {
            uint32_t score = 0;
            if (machines_[position].Score(test.code, score)) {
                any = true;
                largest = std::max<int64_t>(largest, score);
                if (const MachineTestRun* run = machines_[position].RunOf(test.code)) {
                    // The high end counts only with more than one measurement, the same condition
                    // under which the whisker is drawn.
                    largest = std::max<int64_t>(largest, run->count > 1 ? run->high : 0);
                    largest = std::max<int64_t>(largest, run->copies > 1 ? static_cast<int64_t>(std::min<uint64_t>(
                                                                               run->copiesScore, INT64_MAX / kScale))
                                                                         : 0);
                }
            }
        }
        // A test that no charted machine has gets no chart, even when a machine left out of the
        // charts has it; the table of every machine still shows that score.
        if (!any) {
            return;
        }
        std::string unit = test.unit;
        // Trailing spaces are trimmed from the unit. An all-space unit gives npos + 1, which is 0,
        // and becomes empty.
        unit.erase(unit.find_last_not_of(' ') + 1);
        ChartHead(FleetText(TestName(test.code)) + " <span class=\"note\">(" + FleetText(unit) + ")</span>",
                  "Higher is better. A whisker spans the 95% interval of a machine&#x2019;s median, two of its "
                  "measurements (with fewer than 6 the lowest and the highest, which give less); a thin light bar "
                  "is its score with N copies at once.");
        for (size_t row = 0; row < charted_.size(); ++row) {
            const size_t position = charted_[row];
            const Machine& machine = machines_[position];
            uint32_t score = 0;
            Gap(row);
            RowStart(position);
            // A machine without this test keeps its row so rows line up across charts: an empty
            // bar cell and n/a.
            if (!machine.Score(test.code, score)) {
                out_ += "</td><td class=\"num\"><span class=\"na\">n/a</span></td></tr>\n";
                continue;
            }
            const MachineTestRun* run = machine.RunOf(test.code);
            out_ += "<svg class=\"bar\" viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\">" +
                    Bar(score, largest, "bar");
            std::string text = ChartNumber(score);
            // Integer scaling of both ends. With low 900, high 1100 and largest 1100, the whisker
            // runs from 818 to 1000.
            if (run != nullptr && run->count > 1 && largest > 0) {
                out_ += "<line class=\"whisker\" x1=\"" + std::to_string(run->low * kScale / largest) +
                        "\" x2=\"" + std::to_string(run->high * kScale / largest) + "\" y1=\"5\" y2=\"5\"/>";
            }
            if (run != nullptr && run->copies > 1) {
                // The same cap as in the loop that found largest, so the bar's width cannot exceed
                // it and Bar's multiplication stays in range.
                const int64_t together = static_cast<int64_t>(std::min<uint64_t>(run->copiesScore, INT64_MAX / kScale));
                out_ += Bar(together, largest, "copies");
                text += "<br><span class=\"note\">" + std::to_string(run->copies) + "&#xA0;copies: <span class=\"n\">" +
                        ChartNumber(together) + "</span></span>";
            }
            out_ += "</svg></td><td class=\"num\">" + text + "</td></tr>\n";
        }
        out_ += "</tbody></table>\n";
    }

    // Every machine in order of index, one compact row each: where the charts
    // show part of a large set, the rest is here.
    void EveryMachine() {
        if (machines_.empty()) {
            return;
        }
        out_ += "<h2>Every machine</h2>\n<p class=\"note\">In order of index, highest first; the index with the "
                "tests it rests on in brackets.</p>\n<div class=\"wide\"><table class=\"grid machines\"><thead><tr>"
                "<th>#</th><th>Machine</th><th>Index</th>";
        for (size_t i = 0; i < kTestCount; ++i) {
            out_ += std::string("<th>") + ShortTestName(kTestCatalogue[i].code) + "</th>";
        }
        out_ += "<th>Run (UTC)</th><th>File</th></tr></thead>\n<tbody>\n";
        // The "#" column is the rank counted from 1, in the same order as the index chart.
        for (size_t rank = 0; rank < fleet_.order.size(); ++rank) {
            const size_t position = fleet_.order[rank];
            const bool base = static_cast<int>(position) == fleet_.baseline;
            const MachineIndex& index = fleet_.indexes[position];
            out_ += std::string(base ? "<tr class=\"base\">" : "<tr>") + "<td>" + std::to_string(rank + 1) +
                    "</td><th>" + Label(position) + (base ? " <span class=\"mark\">baseline</span>" : "") + "</th>" +
                    (index.known ? "<td>" + IndexText(index) + " (" + std::to_string(index.tests) + ")</td>"
                                 : "<td class=\"na\">n/a</td>");
            // Test columns follow the catalogue's order, the same as the header written above, so
            // each score sits under its test.
            for (size_t i = 0; i < kTestCount; ++i) {
                uint32_t score = 0;
                out_ += machines_[position].Score(kTestCatalogue[i].code, score)
                            ? "<td>" + GroupedNumber(score) + "</td>"
                            : "<td class=\"na\">n/a</td>";
            }
            out_ += "<td class=\"t\">" + FleetText(machines_[position].runTime) + "</td><td class=\"t\">" +
                    FleetText(machines_[position].file) + "</td></tr>\n";
        }
        out_ += "</tbody></table></div>\n";
    }

    // Each machine against the baseline by their measurements, in order of
    // index: its index with the index's interval, and each test's ratio of
    // medians, its interval and the verdict, a "~" greyed. Where there are
    // none, the reason; once for all when the baseline has none.
    void Verdicts() {
        if (!fleet_.compared) {
            return;
        }
        out_ += "<h2>Against the baseline</h2>\n<p class=\"note\">By the measurements: each test&#x2019;s ratio "
                "of medians to the baseline&#x2019;s (above 1 is faster), its 95&#xA0;% interval, and the verdict "
                "of a Mann&#x2013;Whitney test: faster or slower when p is below 0.05, ~ (greyed) when no "
                "difference was found, n/a when too few measurements (fewer than 4 a side) could show one. The "
                "index&#x2019;s interval comes from resampling every test&#x2019;s measurements at once.</p>\n";
        // The baseline is checked against itself first. A reason there means no machine can be
        // compared, so that one note replaces the whole table.
        const Machine& baseline = machines_[static_cast<size_t>(fleet_.baseline)];
        const std::string baselineReason = VerdictsRefusal(baseline, baseline);
        if (!baselineReason.empty()) {
            out_ += "<p class=\"note\">" + FleetText(baselineReason) + "</p>\n";
            return;
        }
        out_ += "<div class=\"wide\"><table class=\"grid verdicts\"><thead><tr><th>Machine</th><th>Index</th>";
        for (size_t i = 0; i < kTestCount; ++i) {
            out_ += std::string("<th>") + ShortTestName(kTestCatalogue[i].code) + "</th>";
        }
        out_ += "</tr></thead>\n<tbody>\n";
        // The baseline is skipped because its verdicts are empty by construction.
        for (size_t position : fleet_.order) {
            if (static_cast<int>(position) == fleet_.baseline) {
                continue;
            }
            const MachineVerdicts& verdicts = fleet_.verdicts[position];
            out_ += "<tr><td class=\"t\">" + Label(position) + "</td>";
            if (!verdicts.reason.empty()) {
                // The reason spans the index column and every test column, kTestCount + 1 cells in
                // all.
                out_ += "<td class=\"t na\" colspan=\"" + std::to_string(kTestCount + 1) + "\">" +
                        FleetText(verdicts.reason) + "</td></tr>\n";
                continue;
            }
            out_ += "<td>" + IndexText(fleet_.indexes[position]);
            if (verdicts.indexKnown) {
                // The interval's ends are formatted through IndexText, just like the index itself,
                // so both read alike.
                out_ += "<span class=\"note\">[" + IndexText({true, verdicts.index.low, 0}) + ", " +
                        IndexText({true, verdicts.index.high, 0}) + "]</span>";
            }
            out_ += "</td>";
            for (size_t i = 0; i < kTestCount; ++i) {
                // Verdicts are found by test code, not by position, so a test absent from the list
                // shows n/a.
                const auto found =
                    std::find_if(verdicts.tests.begin(), verdicts.tests.end(),
                                 [&](const TestVerdict& test) { return test.code == kTestCatalogue[i].code; });
                if (found == verdicts.tests.end()) {
                    out_ += "<td class=\"na\">n/a</td>";
                    continue;
                }
                const statistics::Difference& difference = found->difference;
                // Too few measurements are greyed like "no difference", since neither shows the
                // machine faster or slower.
                const bool same = difference.verdict == statistics::Verdict::NoDifference ||
                                  difference.verdict == statistics::Verdict::TooFew;
                out_ += std::string(same ? "<td class=\"same\">" : "<td>") + RatioText(difference.ratio.ratio) +
                        "<span class=\"note\">" + RatioIntervalText(difference.ratio.low, difference.ratio.high) +
                        "</span>" + FleetText(statistics::VerdictText(difference.verdict)) + "</td>";
            }
            out_ += "</tr>\n";
        }
        out_ += "</tbody></table></div>\n";
    }

    // Machines of one label with times: that machine over time. A latest
    // run slower than the run before it is marked, its tests named.
    void Series() {
        bool headed = false;
        // The section heading is written only once the first history appears, so a set with no
        // histories has no section.
        for (const std::vector<size_t>& members : MachineHistories(machines_)) {
            if (!headed) {
                out_ += "<h2>Over time</h2>\n<p class=\"note\">Machines of one label run at several times, "
                        "oldest first.</p>\n";
                headed = true;
            }
            out_ += "<h3>" + FleetText(ShownLabel(machines_[members.front()].baseLabel)) +
                    "</h3>\n<div class=\"wide\"><table class=\"grid series\">"
                    "<thead><tr><th>Run (UTC)</th><th>Machine</th><th>Index</th>";
            for (size_t i = 0; i < kTestCount; ++i) {
                out_ += std::string("<th>") + ShortTestName(kTestCatalogue[i].code) + "</th>";
            }
            out_ += "</tr></thead>\n<tbody>\n";
            const Regression* regression = nullptr;
            for (size_t position : members) {
                // regression ends as the last member seen with slower tests. Regressions are read
                // only when compared, the only case where the vector is filled.
                if (fleet_.compared && !fleet_.regressions[position].slower.empty()) {
                    regression = &fleet_.regressions[position];
                }
                // The "slower" mark goes only on the last member's row, and only when a member up
                // to it had slower tests.
                out_ += "<tr><td>" + FleetText(machines_[position].runTime) + "</td><td>" + Label(position) +
                        (regression != nullptr && members.back() == position
                             ? " <span class=\"mark\">slower</span>"
                             : "") +
                        "</td><td class=\"num\">" + IndexText(fleet_.indexes[position]) + "</td>";
                for (size_t i = 0; i < kTestCount; ++i) {
                    uint32_t score = 0;
                    out_ += "<td class=\"num\">" +
                            (machines_[position].Score(kTestCatalogue[i].code, score) ? GroupedNumber(score)
                                                                                       : std::string("n/a")) +
                            "</td>";
                }
                out_ += "</tr>\n";
            }
            out_ += "</tbody></table></div>\n";
            // The note after the table names the run the regression was measured against by its
            // time, and lists the slower tests with their ratios and intervals.
            if (regression != nullptr) {
                out_ += "<p class=\"note\"><span class=\"mark\">Regression:</span> the latest run is slower than "
                        "the run of " + FleetText(machines_[static_cast<size_t>(regression->before)].runTime) +
                        " on " + FleetText(RegressionText(*regression, ", ")) +
                        " (ratio of medians, its 95&#xA0;% interval).</p>\n";
            }
        }
    }

    void Drives() {
        bool headed = false;
        // Machines are taken in order of index. The heading and table head are written at the
        // first drive found, and the table is closed only if it was opened.
        for (size_t position : fleet_.order) {
            for (const MachineDrive& drive : DrivesOf(machines_[position])) {
                if (!headed) {
                    out_ += "<h2>Drives</h2>\n<p class=\"note\">Rates in kB/sec, higher is better; CPU usage in "
                            "percent, lower is better.</p>\n<div class=\"wide\"><table class=\"grid drives\">"
                            "<thead><tr><th>Machine</th><th>Drive</th>";
                    // Each heading is a drive line's label with its trailing spaces trimmed.
                    for (int row = 0; row < kDriveGroupCells; ++row) {
                        std::string label = DriveLineLabel(row);
                        label.erase(label.find_last_not_of(' ') + 1);
                        out_ += "<th>" + FleetText(label) + "</th>";
                    }
                    out_ += "</tr></thead>\n<tbody>\n";
                    headed = true;
                }
                out_ += "<tr><td>" + Label(position) + "</td><td>" + std::string(1, drive.letter) + "</td>";
                for (int64_t value : drive.values) {
                    out_ += "<td class=\"num\">" + GroupedNumber(value) + "</td>";
                }
                out_ += "</tr>\n";
            }
        }
        if (headed) {
            out_ += "</tbody></table></div>\n";
        }
    }

    // The descriptions: machines whose descriptions are the same make one
    // row, with their count and labels, and each field is a column, so that
    // a field reads across however many machines there are. Brand and model
    // are in the labels, a machine's file and run time in the table of every
    // machine.
    void Descriptions() {
        if (machines_.empty()) {
            return;
        }
        // Brand and model are left out because they already appear in every label. A general text
        // without a report label is headed "OS".
        std::vector<DescriptionField> fields;
        for (int i = 0; i < kGeneralTextCount; ++i) {
            if (i != kBrand && i != kModel) {
                fields.push_back({kGeneralTexts[i].reportLabel != nullptr ? kGeneralTexts[i].reportLabel : "OS",
                                  [i](const Machine& m) { return FieldText(m.description.texts[i]); }});
            }
        }
        for (int drive = 0; drive < kDescribedDriveCount; ++drive) {
            for (const DriveTextInfo& text : kDriveTexts) {
                // A drive not in use gives "", so its columns vanish when no machine has that
                // drive.
                fields.push_back({std::string(1, DriveLetter(drive)) + ": " + text.name, [drive, &text](const Machine& m) {
                                      return DriveInUse(m.description, drive)
                                                 ? FieldText(m.description.drives[drive].*(text.field))
                                                 : std::string();
                                  }});
            }
        }
        // A processor count of 0 gives "" rather than "0", so it reads as unknown.
        fields.push_back({"Processors", [](const Machine& m) {
                              return m.processors > 0 ? std::to_string(m.processors) : std::string();
                          }});
        fields.push_back({"Machine note", [](const Machine& m) { return NoteText(m, " "); }});
        fields.push_back({"Written by", [](const Machine& m) {
                              // With no program name the version is left out too, giving "".
                              return m.program.empty() ? m.program : m.program + " " + m.version;
                          }});

        // The groups in order of their first machine's index.
        std::map<std::vector<std::string>, size_t> byTexts;
        std::vector<std::vector<std::string>> texts;
        std::vector<std::vector<size_t>> members;
        for (size_t position : fleet_.order) {
            std::vector<std::string> key;
            for (const DescriptionField& field : fields) {
                key.push_back(field.text(machines_[position]));
            }
            const auto found = byTexts.emplace(key, texts.size());
            if (found.second) {
                texts.push_back(key);
                members.emplace_back();
            }
            // A machine whose texts match an earlier group joins it; emplace leaves the existing
            // number in place.
            members[found.first->second].push_back(position);
        }
        std::vector<size_t> shown;
        // A field becomes a column only when some group has a non-empty text for it.
        for (size_t field = 0; field < fields.size(); ++field) {
            if (std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return !t[field].empty(); })) {
                shown.push_back(field);
            }
        }
        out_ += "<h2>Descriptions</h2>\n";
        // With no field to show, a note stands in for the table.
        if (shown.empty()) {
            out_ += "<p class=\"note\">No machine has a description beyond its brand and model.</p>\n";
            return;
        }
        out_ += "<p class=\"note\">Machines of the same description in one row (brand and model are in their "
                "labels).</p>\n<div class=\"wide\"><table class=\"grid descriptions\"><thead><tr><th>Machines</th>";
        for (size_t field : shown) {
            out_ += "<th>" + FleetText(fields[field].name) + "</th>";
        }
        out_ += "</tr></thead>\n<tbody>\n";
        for (size_t group = 0; group < texts.size(); ++group) {
            const size_t count = members[group].size();
            // Each row starts with the group's count and the labels of its members, in order of
            // index.
            out_ += "<tr><td class=\"members\"><b>" + GroupedNumber(count) + (count == 1 ? " machine" : " machines") +
                    "</b>:";
            for (size_t i = 0; i < count; ++i) {
                out_ += (i == 0 ? " <span>" : ", <span>") + Label(members[group][i]) + "</span>";
            }
            out_ += "</td>";
            for (size_t field : shown) {
                out_ += "<td>" + FleetText(texts[group][field]) + "</td>";
            }
            out_ += "</tr>\n";
        }
        out_ += "</tbody></table></div>\n";
    }

    void Foot() {
        // parts starts zeroed. writtenAt is shown in UTC through the platform's thread-safe gmtime
        // form.
        std::tm parts{};
        const std::time_t at = input_.writtenAt;
#ifdef _WIN32
        gmtime_s(&parts, &at);
#else
        gmtime_r(&at, &parts);
#endif
        // "YYYY-MM-DD HH:MM:SS UTC" is 23 characters plus the terminator, well within 32.
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &parts);
        out_ += "<footer>" + FleetText(input_.program) + " " + FleetText(input_.version) + ", written " + when +
                "</footer>\n";
    }

    // These three are declared in this order because the constructor initializes machines_ from
    // fleet_, and members are initialized in declaration order.
    const FleetPageInput& input_;
    const Fleet& fleet_;
    const std::vector<Machine>& machines_;
    // Machines left out of the charts: before which chart row, and how many.
    struct ChartGap {
        // The charted_ row the gap is written before.
        size_t row;
        // How many machines of the order the gap stands for; 0 writes nothing.
        size_t machines;
    };
    // Positions into machines_, in the order the chart rows are written.
    std::vector<size_t> charted_;
    std::vector<ChartGap> gaps_;
    bool baselineKept_ = false;  // the baseline charted between the highest and the lowest
    std::string out_;
};

}  // namespace

// Every text written into the page's markup passes through here.
std::string FleetText(const std::string& bytes) { return HtmlText(bytes); }

// The magnitude is taken in unsigned arithmetic, so INT64_MIN becomes 2^63 without overflow.
std::string GroupedNumber(int64_t value) {
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // Commas are inserted from the right so that earlier positions stay valid. "1234567" becomes
    // "1234,567" and then "1,234,567"; a value of -1234567 is then written "-1,234,567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return negative ? "-" + digits : digits;
}

// The temporary Page lives until Write returns, so its references to input stay valid while the
// page is built.
std::string FleetPage(const FleetPageInput& input) { return Page(input).Write(); }

}  // namespace korvanti

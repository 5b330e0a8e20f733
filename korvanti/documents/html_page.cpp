/*
 * Builds the comparison page as one HTML string. HtmlPage makes a Page over the input, and its
 * Write appends six sections to one buffer in order: the head, the tests' chart, the copies'
 * table, the drives' charts, the descriptions and the foot. The chart sections share ChartHead for
 * the columns and ChartRows for each pair of bars. ChartRows scales both bars and any whisker to
 * the largest value among them, so the longest fills the picture. HtmlText escapes every text from
 * the table, the descriptions or the input before it joins the markup. The lowerIsBetter_ flag is
 * set just before one ChartRows call and cleared by it, so only that row group is drawn pale.
 */
#include "html_page.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "decimal_text.h"
#include "description_report.h"
#include "fixed_text.h"
#include "page_text.h"
#include "performance_report.h"
#include "statistics.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// The bars' scale: a bar of the row's largest value is this many units of
// its picture wide. Whole units keep the page free of floating-point text,
// which builds could print differently.
constexpr int64_t kScale = 1000;

// The stylesheet written into the head; the markup relies on its classes: this and other colour
// the two sides, lower pales a row group, col classes fix column widths, and the screen and print
// rules narrow the layout.
const char kStyle[] =
    ":root{--this:#2b6cb8;--other:#e38a2e;--rule:#dcdfe4}\n"
    "*{box-sizing:border-box}\n"
    "html{-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
    "body{margin:0 auto;max-width:1200px;padding:18px 28px;font:14px/1.35 \"Segoe UI\",\"DejaVu Sans\","
    "Arial,sans-serif;color:#1f2328;background:#fff}\n"
    "h1{font-size:23px;margin:0 0 6px;font-weight:600;overflow-wrap:anywhere}\n"
    "h1 .vs{font-weight:400;color:#6a737d}\n"
    "h2{font-size:16px;margin:16px 0 4px;padding-bottom:3px;border-bottom:2px solid var(--rule)}\n"
    "h3{font-size:14px;margin:8px 0 2px}\n"
    ".legend{margin:0;color:#444}\n"
    ".legend span{display:inline-block;max-width:100%;margin-right:22px;overflow-wrap:anywhere}\n"
    ".key{display:inline-block;vertical-align:-1px;margin-right:6px}\n"
    ".note{margin:2px 0 0;color:#6a737d;font-size:12px}\n"
    "table{border-collapse:collapse;width:100%}\n"
    ".chart{table-layout:fixed}\n"
    ".chart tbody{border-bottom:1px solid var(--rule)}\n"
    ".chart th,.chart td{padding:1px 6px;vertical-align:middle;white-space:nowrap}\n"
    ".chart thead th{font-size:12px;font-weight:400;color:#6a737d;text-align:left;white-space:normal}\n"
    ".chart tbody th{text-align:left;font-weight:600;overflow:hidden;text-overflow:ellipsis}\n"
    ".drive .chart tbody th{font-weight:400}\n"
    ".chart tbody tr:first-child th,.chart tbody tr:first-child td{padding-top:4px}\n"
    ".chart tbody tr:last-child td{padding-bottom:4px}\n"
    ".chart .num{text-align:right;font-variant-numeric:tabular-nums}\n"
    ".chart .unit{color:#57606a}\n"
    ".chart .rel{text-align:right}\n"
    ".chart td.rel{font-size:17px;font-weight:700}\n"
    ".ahead{color:#1f5da3}.behind{color:#c2681b}\n"
    ".chart tfoot th{text-align:left;padding-top:5px}\n"
    ".copies tbody{border-bottom:0}.copies tbody tr>*{padding:2px 6px;border-bottom:1px solid var(--rule)}\n"
    ".chart tfoot .rel{padding-top:5px}\n"
    "col.label{width:250px}col.num{width:96px}col.unit{width:64px}col.rel{width:130px}\n"
    ".drive col.label{width:128px}.drive col.num{width:84px}.drive col.unit{width:62px}\n"
    "svg.bar{display:block;width:100%;height:12px}\n"
    "rect.this{fill:var(--this)}rect.other{fill:var(--other)}\n"
    "line.whisker{stroke:#1f2328;stroke-width:1.5px}\n"
    ".lower rect{fill-opacity:.4}\n"
    ".na{color:#8c959f;font-weight:400}\n"
    ".drives{display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:0 36px}\n"
    "@media screen and (max-width:760px){.drives{grid-template-columns:minmax(0,1fr)}}\n"
    ".description th,.description td{padding:1px 8px 1px 0;text-align:left;vertical-align:top;"
    "overflow-wrap:anywhere}\n"
    ".description thead th{border-bottom:1px solid var(--rule)}\n"
    ".description tbody th{font-weight:400;color:#57606a;width:130px;white-space:nowrap}\n"
    ".description td{width:calc(50% - 65px)}\n"
    ".description tbody+tbody tr:first-child>*{padding-top:7px}\n"
    "footer{margin-top:14px;padding-top:4px;border-top:1px solid var(--rule);color:#6a737d;font-size:12px}\n"
    "@media screen and (max-width:700px){body{padding:10px 8px;font-size:12px}h1{font-size:18px}"
    ".chart th,.chart td{padding:1px 3px}.chart thead th{font-size:10px;overflow-wrap:anywhere}.chart tbody th{white-space:normal}"
    ".chart td.rel{font-size:13px}col.label{width:27%}col.num{width:21%}col.unit{width:14%}col.rel{width:15%}"
    ".drive col.label{width:30%}.drive col.num{width:24%}.drive col.unit{width:16%}"
    ".copies col.label{width:30%}.description tbody th{width:90px;white-space:normal}}\n"
    "@page{size:A4;margin:11mm}\n"
    "@media print{body{max-width:none;padding:0;font-size:10px;line-height:1.2}h1{font-size:18px}"
    "h2{font-size:13px;margin:8px 0 3px}h3{margin:4px 0 0}svg.bar{height:9px}"
    ".chart tbody tr:first-child>*{padding-top:2px}.chart tbody tr:last-child td{padding-bottom:2px}"
    ".chart td.rel{font-size:13px}col.label{width:190px}col.rel{width:80px}col.num{width:76px}"
    ".drive col.label{width:100px}.drive col.num{width:70px}.drive col.unit{width:52px}.drives{gap:0 20px}"
    ".description tbody+tbody tr:first-child>*{padding-top:4px}.description{break-inside:avoid}"
    ".note{font-size:8px;margin:0}}\n";

// Text without the blanks the report pads it with.
std::string Trimmed(const std::string& text) {
    // Only spaces are trimmed. An empty or all-space text gives "", and for "  ab " first is 2 and
    // the last non-space is 3, so substr(2, 2) gives "ab".
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A hexadecimal character reference with uppercase digits: 0x2409 gives "&#x2409;", well inside
// the 16 bytes.
std::string CodeOf(uint32_t codePoint) {
    char out[16];
    std::snprintf(out, sizeof out, "&#x%" PRIX32 ";", codePoint);
    return out;
}

// "Brand Model" of a description, or `fallback` when both are empty.
std::string MachineName(const MachineDescription& machine, const char* fallback) {
    const std::string brand = Trimmed(FieldText(machine.texts[kBrand]));
    const std::string model = Trimmed(FieldText(machine.texts[kModel]));
    std::string name = brand;
    // The space goes in only when both parts are present, so a lone brand or model gets no stray
    // blank.
    if (!brand.empty() && !model.empty()) {
        name += ' ';
    }
    name += model;
    return name.empty() ? fallback : name;
}

// The interval of the median of this computer's measurements of a test
// (below six measurements the lowest and the highest), when the last run
// measured it several times and the table still holds its score.
struct Whisker {
    bool shown = false;
    uint64_t min = 0;
    uint64_t max = 0;
};

// Scans every measurement for the row's code. A whisker is shown only when that test has more than
// one score and its median equals the score the table holds, so a table score from elsewhere gets
// none. When several measurements match, the last one wins.
Whisker WhiskerOf(const RepeatedMeasure* measure, const TestComparison& row) {
    Whisker whisker;
    if (measure == nullptr || !row.hasThis) {
        return whisker;
    }
    for (const TestMeasurement& test : measure->measurements()) {
        if (test.code == row.code && test.scores.size() > 1 && test.Median() == ReadScore(row.thisValue.c_str())) {
            const MedianScoreInterval interval = test.Interval();
            whisker = {true, interval.low, interval.high};
        }
    }
    return whisker;
}

// What the whisker of `count` measurements spans.
std::string WhiskerText(int count) {
    const statistics::MedianRanks ranks = statistics::MedianIntervalRanks(count);
    // Rounds the confidence to a whole percent by adding 0.5 before truncating.
    const std::string target = std::to_string(static_cast<int>(100.0 * statistics::kConfidence + 0.5)) + "%";
    // When the median's ranks for `count` reach the target, the text claims the target. Otherwise
    // it gives the coverage the lowest-to-highest span actually has and how many measurements the
    // target needs.
    if (ranks.reachesTarget) {
        return "the whisker spans its " + target + " interval: two of the measurements, which hold the median of "
               "what is measured between them with " + target + " confidence or more.";
    }
    return "the whisker spans the lowest to the highest, which hold the median of what is measured between them "
           "with " + CoveragePercentText(ranks.coverage) + "% confidence (an interval of " + target + " needs " +
           std::to_string(FewestMeasurementsForInterval()) + " measurements).";
}

// One side of a chart row: its value (absent: "n/a" and no bar).
struct BarValue {
    bool present = false;
    std::string text;  // as stored, padded
    int64_t amount = 0;  // what the bar's length shows; below 0 draws none
};

// Writes one page into out_, which every section method appends to and Write returns.
class Page {
public:
    // Both names are worked out once; with no brand or model, a side is called "This computer" or
    // "Other computer".
    explicit Page(const HtmlPageInput& input)
        : input_(input),
          thisName_(MachineName(input.store->thisMachine, "This computer")),
          otherName_(MachineName(input.store->otherMachine, "Other computer")) {}

    std::string Write() {
        Head();
        Tests();
        Copies();
        Drives();
        Descriptions();
        Foot();
        return out_;
    }

private:
    // Every line ends in a bare "\n", whatever the platform.
    void Line(const std::string& text) { out_ += text + '\n'; }

    // Whether there is another computer to compare with: scores or a name.
    bool HasOther() const {
        const MachineDescription& other = input_.store->otherMachine;
        // Only first characters are tested: a first score cell with a code, or a brand or model
        // that is not empty, means there is another computer to show.
        return input_.table->otherComputer[0].code[0] != '\0' || other.texts[kBrand][0] != '\0' ||
               other.texts[kModel][0] != '\0';
    }

    void Head() {
        const bool other = HasOther();
        const std::string title =
            other ? HtmlText(thisName_) + " compared with " + HtmlText(otherName_) : HtmlText(thisName_);
        Line("<!DOCTYPE html>");
        Line("<html lang=\"en\">");
        Line("<head>");
        Line("<meta charset=\"utf-8\">");
        Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
        Line("<title>" + title + "</title>");
        out_ += "<style>\n";
        out_ += kStyle;
        Line("</style>");
        Line("</head>");
        Line("<body>");
        Line("<header>");
        // Without another computer, the heading holds only this computer's name and no legend.
        if (!other) {
            Line("<h1>" + HtmlText(thisName_) + "</h1>");
        } else {
            Line("<h1>" + HtmlText(thisName_) + " <span class=\"vs\">compared with</span> " + HtmlText(otherName_) +
                 "</h1>");
            Line("<p class=\"legend\"><span>" + Key("this") + "This computer: " + HtmlText(thisName_) +
                 "</span><span>" + Key("other") + "Other computer: " + HtmlText(otherName_) + "</span></p>");
        }
        Line("</header>");
    }

    // A small square in the side's class, so the stylesheet colours it like that side's bars.
    static std::string Key(const char* side) {
        return std::string("<svg class=\"key\" width=\"12\" height=\"12\" aria-hidden=\"true\"><rect class=\"") + side +
               "\" width=\"12\" height=\"12\" rx=\"2\"/></svg>";
    }

    // A chart table's columns, in order: each with its <col> class and its
    // head. The relative column comes last and only on the tests' chart; the
    // Total line spans the columns before it.
    struct ChartColumn {
        const char* colClass;  // "" for none
        const char* head;      // nullptr: the table's own first head
    };
    // Column 0's null head takes the table's own first head; column 1 holds the bars, with no col
    // class and an empty head.
    static constexpr ChartColumn kChartColumns[] = {
        {"label", nullptr}, {"", ""}, {"num", "Score"}, {"unit", "Unit"}, {"rel", "Relative performance"}};
    // Label, bar, score and unit: the Total cell spans these four.
    static constexpr int kColumnsBeforeRelative = 4;

    // The colgroup and column heads of a chart table.
    void ChartHead(bool relative, const char* first) {
        const int count = relative ? kColumnsBeforeRelative + 1 : kColumnsBeforeRelative;
        std::string cols = "<colgroup>";
        std::string heads = "<thead><tr>";
        for (int i = 0; i < count; ++i) {
            const ChartColumn& column = kChartColumns[i];
            const std::string classAttribute =
                *column.colClass != '\0' ? std::string(" class=\"") + column.colClass + "\"" : "";
            cols += "<col" + classAttribute + ">";
            // The label's and the unit's heads align as text, the rest as their column.
            const bool headClass = i != 0 && std::strcmp(column.colClass, "unit") != 0;
            heads += "<th" + (headClass ? classAttribute : "") + ">" + (column.head != nullptr ? column.head : first) +
                     "</th>";
        }
        Line(cols + "</colgroup>");
        Line(heads + "</tr></thead>");
    }

    // The picture of one bar, a whisker over it when there is one.
    static std::string Bar(const char* side, const BarValue& value, int64_t top, const Whisker& whisker) {
        // The 1000-unit viewBox matches kScale, and preserveAspectRatio none stretches it to the
        // cell's width.
        std::string svg = "<svg class=\"bar\" viewBox=\"0 0 1000 12\" preserveAspectRatio=\"none\" aria-hidden=\"true\">";
        // Widths use integer division: amount 450 with top 900 gives 450 * 1000 / 900 = 500, half
        // the cell. Absent, zero or negative amounts draw no rect, and a top of 0 draws nothing,
        // which avoids dividing by zero.
        if (value.present && value.amount > 0 && top > 0) {
            svg += std::string("<rect class=\"") + side + "\" y=\"1\" width=\"" +
                   std::to_string(value.amount * kScale / top) + "\" height=\"10\"/>";
        }
        // The whisker is a line across the middle with a tick at each end; the non-scaling stroke
        // keeps its width when the picture is stretched.
        if (whisker.shown && top > 0) {
            const std::string low = std::to_string(whisker.min * kScale / top);
            const std::string high = std::to_string(whisker.max * kScale / top);
            const char* line = "<line class=\"whisker\" vector-effect=\"non-scaling-stroke\" ";
            svg += std::string(line) + "x1=\"" + low + "\" x2=\"" + high + "\" y1=\"6\" y2=\"6\"/>";
            svg += std::string(line) + "x1=\"" + low + "\" x2=\"" + low + "\" y1=\"2\" y2=\"10\"/>";
            svg += std::string(line) + "x1=\"" + high + "\" x2=\"" + high + "\" y1=\"2\" y2=\"10\"/>";
        }
        return svg + "</svg>";
    }

    // Two rows of a chart: this computer's bar and the other's, on a scale
    // shared between them, each with its value and unit.
    void ChartRows(const std::string& label, const BarValue& mine, const BarValue& theirs, const std::string& unit,
                   const std::string* relative, const Whisker& whisker) {
        // The scale is the larger present amount, raised to the whisker's top when that reaches
        // further, so nothing passes 1000 units. With mine 800, theirs 1000 and whisker max 1200,
        // top is 1200 and the bars are 666 and 833 wide.
        int64_t top = 0;
        for (const BarValue* value : {&mine, &theirs}) {
            if (value->present && value->amount > top) {
                top = value->amount;
            }
        }
        if (whisker.shown && static_cast<int64_t>(whisker.max) > top) {
            top = static_cast<int64_t>(whisker.max);
        }
        const std::string unitCell = "<td class=\"unit\">" + HtmlText(unit) + "</td>";
        // The flag is read and then reset, so only this row group is pale unless the caller sets
        // it again.
        Line(lowerIsBetter_ ? "<tbody class=\"lower\">" : "<tbody>");
        lowerIsBetter_ = false;
        // The label spans both rows; its title keeps the full text reachable when the stylesheet
        // cuts the cell with an ellipsis.
        std::string first = "<tr><th rowspan=\"2\" scope=\"rowgroup\" title=\"" + HtmlText(label) + "\">" +
                            HtmlText(label) + "</th><td>" + Bar("this", mine, top, whisker) + "</td>" +
                            ValueCell(mine) + unitCell;
        // The relative cell spans both rows and is passed in only from the tests' chart.
        if (relative != nullptr) {
            first += "<td class=\"rel\" rowspan=\"2\">" + *relative + "</td>";
        }
        Line(first + "</tr>");
        // The other computer's bar never gets a whisker.
        Line("<tr><td>" + Bar("other", theirs, top, Whisker()) + "</td>" + ValueCell(theirs) + unitCell + "</tr>");
        Line("</tbody>");
    }

    static std::string ValueCell(const BarValue& value) {
        if (!value.present) {
            return "<td class=\"num na\">n/a</td>";
        }
        // The stored text is grouped, then escaped; the bar's amount plays no part in it.
        return "<td class=\"num\">" + HtmlText(GroupedDigits(value.text)) + "</td>";
    }

    static BarValue Score(bool present, const std::string& text) {
        BarValue value;
        value.present = present;
        value.text = text;
        // When the digits do not fit, the amount stays 0, so the text shows but no bar is drawn.
        value.amount = present && ScoreDigitsFit(text.c_str()) ? static_cast<int64_t>(ReadScore(text.c_str())) : 0;
        return value;
    }

    // A percentage in the colour of the computer that is ahead.
    static std::string Percent(uint64_t percent) {
        // 100 and above count as ahead; e.g. 87 is drawn in the behind colour.
        return std::string("<span class=\"") + (percent >= 100 ? "ahead" : "behind") + "\">" +
               std::to_string(percent) + "%</span>";
    }

    void Tests() {
        const std::vector<TestComparison> rows = CompareTests(*input_.table);
        // With no rows to compare, the section is left out.
        if (rows.empty()) {
            return;
        }
        Line("<section>");
        Line("<h2>Processor and memory</h2>");
        Line("<p class=\"note\">Every score: higher is better. Relative performance is this computer&#x2019;s "
             "score in percent of the other computer&#x2019;s (above 100%, this computer is ahead); Total is the "
             "mean of those percentages.</p>");
        // The measurement note appears only when at least one row gets a whisker.
        bool whiskers = false;
        for (const TestComparison& row : rows) {
            whiskers = whiskers || WhiskerOf(input_.measure, row).shown;
        }
        if (whiskers) {
            // Under --until the tests may have different counts: the fewest
            // decides what the interval can claim.
            size_t fewest = static_cast<size_t>(input_.measure->settings().repeat);
            for (const TestMeasurement& m : input_.measure->measurements()) {
                fewest = std::min(fewest, m.scores.size());
            }
            Line("<p class=\"note\">This computer's score is the median of " + input_.measure->MeasurementCounts() +
                 " measurements; " + WhiskerText(static_cast<int>(fewest)) + "</p>");
        }
        Line("<table class=\"chart\">");
        ChartHead(true, "Test");
        for (const TestComparison& row : rows) {
            const std::string relative = row.hasPercent ? Percent(row.percent) : "<span class=\"na\">n/a</span>";
            const TestRow& test = *FindTestByCode(row.code);
            ChartRows(test.label, Score(row.hasThis, row.thisValue), Score(row.hasOther, row.otherValue),
                      test.unit, &relative, WhiskerOf(input_.measure, row));
        }
        uint64_t total = 0;
        // A Total row appears only when TotalPercent yields one; it sits under the relative
        // column.
        if (TotalPercent(rows, total)) {
            Line("<tfoot><tr><th colspan=\"" + std::to_string(kColumnsBeforeRelative) + "\">Total</th><td class=\"rel\">" + Percent(total) + "</td></tr></tfoot>");
        }
        Line("</table>");
        Line("</section>");
    }

    // Where the run measured several copies at once: each test's score with
    // one copy and with all of them, and the scaling between the two.
    void Copies() {
        // The section needs measurements and at least two copies run at once.
        if (input_.measure == nullptr || input_.measure->settings().copies < 2) {
            return;
        }
        const int count = input_.measure->settings().copies;
        std::vector<const TestMeasurement*> shown;
        for (const TestMeasurement& test : input_.measure->measurements()) {
            // Only tests whose measured score the table still holds are listed; with none, the
            // section is left out.
            if (TableShowsMeasured(*input_.table, test)) {
                shown.push_back(&test);
            }
        }
        if (shown.empty()) {
            return;
        }
        const std::string copies = std::to_string(count);
        Line("<section>");
        Line("<h2>" + copies + " copies at once</h2>");
        Line("<table class=\"chart copies\">");
        Line("<colgroup><col class=\"label\"><col><col><col class=\"unit\"><col class=\"rel\"></colgroup>");
        Line("<thead><tr><th>Test</th><th class=\"num\">Single</th><th class=\"num\">" + copies +
             " copies</th><th>Unit</th><th class=\"rel\">Scaling</th></tr></thead>");
        Line("<tbody>");
        bool flagged = false;
        for (const TestMeasurement* test : shown) {
            const TestRow* row = FindTestByCode(test->code);
            // A scaling past what the copies can give is marked as the
            // report marks it, and told under the table: a short mark keeps
            // the column as narrow as a small window needs it.
            char scaling[48] = "n/a";
            // Without a copies result the cell stays "n/a". Otherwise it has two decimals plus "
            // !" when above the copy count: 4.37 with 4 copies gives "4.37 !".
            if (test->HasCopies()) {
                const bool above = test->ScalingAbove(count);
                flagged = flagged || above;
                std::snprintf(scaling, sizeof scaling, "%.2f%s", test->Scaling(), above ? " !" : "");
            }
            // The single score is the test's median and the copies score is CopiesMedian; a test
            // missing from the catalogue gets an empty unit.
            Line("<tr><th>" + HtmlText(TestName(test->code)) + "</th><td class=\"num\">" +
                 GroupedDigits(std::to_string(test->Median())) + "</td><td class=\"num\">" +
                 (test->HasCopies() ? GroupedDigits(std::to_string(test->CopiesMedian())) : std::string("n/a")) +
                 "</td><td class=\"unit\">" + HtmlText(row != nullptr ? row->unit : "") +
                 "</td><td class=\"rel\">" + scaling + "</td></tr>");
        }
        Line("</tbody>");
        Line("</table>");
        // The note explaining the mark is written only when some row carried it.
        if (flagged) {
            Line("<p class=\"note\">! a scaling above " + copies + ": more than " + copies +
                 " copies can give; something besides sharing moved it</p>");
        }
        Line("</section>");
    }

    void Drives() {
        const ResultTable& table = *input_.table;
        // Each group is one small table of kDriveGroupCells row pairs, starting at cell
        // group.first in both computers' cells.
        const std::vector<DriveComparison> groups = CompareDrives(table);
        if (groups.empty()) {
            return;
        }
        Line("<section>");
        Line("<h2>Drives</h2>");
        Line("<p class=\"note\">Read and write rates: higher is better. CPU usage, the part of the processor "
             "the transfers took: lower is better, drawn pale.</p>");
        Line("<div class=\"drives\">");
        for (const DriveComparison& group : groups) {
            std::string title = "Drive ";
            // The title uses this computer's letter, else the other's, and names both when they
            // differ: "Drive C and drive D".
            title += group.thisLetter != '\0' ? group.thisLetter : group.otherLetter;
            if (group.thisLetter != '\0' && group.otherLetter != '\0' && group.thisLetter != group.otherLetter) {
                title += std::string(" and drive ") + group.otherLetter;
            }
            Line("<div class=\"drive\">");
            Line("<h3>" + HtmlText(title) + "</h3>");
            Line("<table class=\"chart\">");
            ChartHead(false, "");
            for (int r = 0; r < kDriveGroupCells; ++r) {
                const ResultCell& mine = table.thisComputer[group.first + r];
                const ResultCell& theirs = table.otherComputer[group.first + r];
                // The group's last row, the CPU usage, is the one drawn pale.
                lowerIsBetter_ = r == kDriveGroupCells - 1;
                // A side counts as present only when that computer has the drive letter; drive
                // rows have no whisker and no relative column.
                ChartRows(DriveLineLabel(r), DriveValue(group.thisLetter != '\0', mine),
                          DriveValue(group.otherLetter != '\0', theirs), DriveLineUnit(r), nullptr,
                          Whisker());
            }
            Line("</table>");
            Line("</div>");
        }
        Line("</div>");
        Line("</section>");
    }

    // A drive cell's value; the CPU usage can be below 0, which draws no bar.
    static BarValue DriveValue(bool present, const ResultCell& cell) {
        BarValue value;
        value.present = present;
        if (present) {
            value.text = FieldText(cell.value);
            // A negative amount never raises the shared scale in ChartRows and draws no rect in
            // Bar, but its text is still shown.
            value.amount = ReadDecimal(value.text.c_str());
        }
        return value;
    }

    // Both descriptions as the description view lays them out: the same
    // labels and lines, a group wherever the view leaves an empty line.
    void Descriptions() {
        Line("<section>");
        Line("<h2>Descriptions</h2>");
        Line("<table class=\"description\">");
        Line("<thead><tr><th></th><th>" + Key("this") + "This computer</th><th>" + Key("other") +
             "Other computer</th></tr></thead>");
        int previous = -2;
        for (const DescriptionLine& line : DescriptionViewLines(*input_.store)) {
            if (line.line != previous + 1) {
                // A tbody is closed only once one has been opened.
                if (previous >= 0) {
                    Line("</tbody>");
                }
                Line("<tbody>");
            }
            previous = line.line;
            Line("<tr><th>" + HtmlText(line.label) + "</th><td>" + HtmlText(line.thisText) + "</td><td>" +
                 HtmlText(line.otherText) + "</td></tr>");
        }
        if (previous >= 0) {
            Line("</tbody>");
        }
        Line("</table>");
        Line("</section>");
    }

    void Foot() {
        char when[96] = "";
        // When gmtime fails, `when` stays empty and the foot has no date; otherwise the year and
        // month are shifted from the tm fields' origins, 1900 and 0.
        const std::tm* utc = std::gmtime(&input_.writtenAt);
        if (utc != nullptr) {
            std::snprintf(when, sizeof when, " on %04d-%02d-%02d at %02d:%02d:%02d UTC", utc->tm_year + 1900,
                          utc->tm_mon + 1, utc->tm_mday, utc->tm_hour, utc->tm_min, utc->tm_sec);
        }
        Line("<footer>");
        Line("Written by " + HtmlText(input_.program) + " " + HtmlText(input_.version) + when);
        Line("</footer>");
        Line("</body>");
        Line("</html>");
    }

    // A reference: the input must outlive the Page, which HtmlPage builds and uses within one
    // expression.
    const HtmlPageInput& input_;
    bool lowerIsBetter_ = false;  // the next chart rows are the CPU usage's
    const std::string thisName_;
    const std::string otherName_;
    std::string out_;
};

}  // namespace

std::string HtmlText(const std::string& bytes) {
    // Text is turned into UTF-8 first; when Utf8Html can write it, that result is returned as is.
    const std::string text = TextAsUtf8(bytes);
    std::string out;
    if (Utf8Html(text, out)) {
        return out;
    }
    // Pure ASCII.
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                // Control bytes become their pictures at U+2400 plus the byte: a tab, 0x09, gives
                // &#x2409;, and DEL gives U+2421.
                if (byte < 0x20) {
                    out += CodeOf(0x2400u + byte);
                } else if (byte == 0x7F) {
                    out += CodeOf(0x2421u);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// A temporary Page writes the page and is dropped, so no state carries over between calls.
std::string HtmlPage(const HtmlPageInput& input) { return Page(input).Write(); }

}  // namespace korvanti

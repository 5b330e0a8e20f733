#include "text_export.h"

#include <cstring>

namespace korvanti {

int ExportedLineCount(const ReportText& report) {
    int count = 0;
    for (int i = 0; i < kReportLines; ++i) {
        if (report.line[i][0] != '\0') {
            count = i + 1;
        }
    }
    return count;
}

std::string ExportBytes(const ReportText& report) {
    std::string out;
    const int count = ExportedLineCount(report);
    for (int i = 0; i < count; ++i) {
        // At most 255 characters: the last byte of a line is never text.
        out.append(report.line[i], strnlen(report.line[i], kReportLineLength - 1));
        out += "\r\n";
    }
    return out;
}

}  // namespace korvanti

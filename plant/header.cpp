#include "plant/header.h"

#include <algorithm>
#include <utility>

#include "plant/columns.h"
#include "plant/notes.h"

namespace korvel::plant {
namespace {

// A header field split off a line for telling the separator: quotes taken as they come.
std::vector<std::string_view> SplitLine(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        if (at < line.size() && line[at] == '"') {
            quoted = !quoted;
        } else if (at == line.size() || (!quoted && line[at] == separator)) {
            std::string_view field = line.substr(start, at - start);
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
                field = field.substr(1, field.size() - 2);
            }
            fields.push_back(field);
            start = at + 1;
        }
    }
    return fields;
}

std::size_t InputColumnsNamed(std::string_view line, char separator) {
    std::size_t count = 0;
    for (const std::string_view field : SplitLine(line, separator)) {
        count += ReadColumnName(field).kind != ColumnName::Kind::Other ? 1U : 0U;
    }
    return count;
}

}  // namespace

char TellSeparator(std::string_view headerLine) {
    const std::size_t byTabs = InputColumnsNamed(headerLine, '\t');
    const std::size_t byCommas = InputColumnsNamed(headerLine, ',');
    if (byTabs != byCommas) {
        return byTabs > byCommas ? '\t' : ',';
    }
    return headerLine.find('\t') != std::string_view::npos &&
                   headerLine.find(',') == std::string_view::npos
               ? '\t'
               : ',';
}

std::optional<Report> ReadHeader(Records& records, char separator, Header& header) {
    header.fieldOf.fill(kNoField);
    const std::size_t headerLine = records.recordLine();
    bool semicolons = false;
    std::optional<std::string> fault;
    std::string_view name;
    while (records.NextField(name)) {
        const std::size_t index = header.names.size();
        semicolons = name.find(';') != std::string_view::npos;
        header.names.emplace_back(name);
        const ColumnName column = ReadColumnName(name);
        if (column.kind == ColumnName::Kind::Other || fault) {
            continue;
        }
        if (column.kind == ColumnName::Kind::BadUnit) {
            fault = column.message;
            continue;
        }
        std::size_t& at = header.fieldOf[Index(column.field->field)];
        if (at != kNoField) {
            fault = "the column " + std::string(column.field->name) +
                    " appears twice in the header (fields " + std::to_string(at + 1) + " and " +
                    std::to_string(index + 1) + ")";
            continue;
        }
        at = index;
        header.scaleOf[Index(column.field->field)] = column.scale;
    }
    if (records.fault()) {
        return records.fault();
    }
    if (fault) {
        return Report{headerLine, std::move(*fault)};
    }
    if (header.names.size() == 1 && semicolons) {
        return Report{headerLine,
                      "the header is one field holding semicolons: this list separates its "
                      "fields with \";\", as spreadsheets do where the decimal mark is a comma; "
                      "save it as CSV with \",\" between fields and \".\" as the decimal mark"};
    }
    std::string missing;
    std::string wouldMatch;
    std::size_t missingCount = 0;
    for (const FieldRecord& column : kFields) {
        if (header.fieldOf[Index(column.field)] == kNoField) {
            missing += missingCount++ > 0 ? ", " : "";
            missing += column.name;
            wouldMatch += wouldMatch.empty() ? "" : "; ";
            wouldMatch += BaseNames(column) + " (" + AcceptedUnits(column) + ")";
        }
    }
    if (missingCount > 0) {
        constexpr std::size_t kMostShown = 12;
        std::string read;
        for (std::size_t i = 0; i < header.names.size() && i < kMostShown; ++i) {
            read += (i > 0 ? ", \"" : "\"") + Shown(header.names[i]) + "\"";
        }
        if (header.names.size() > kMostShown) {
            read += ", ...";
        }
        return Report{
            headerLine,
            (missingCount == 1 ? "the header has no column " : "the header has no columns ") +
                missing + "; its fields as read, separated by " +
                (separator == '\t' ? "tabs" : "commas") + ": " + read +
                "; names that would match: " + wouldMatch + ", a unit in brackets or after / or _"};
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        header.inRowOrder[i] = &kFields[i];
    }
    std::sort(header.inRowOrder.begin(), header.inRowOrder.end(),
              [&](const FieldRecord* a, const FieldRecord* b) {
                  return header.fieldOf[Index(a->field)] < header.fieldOf[Index(b->field)];
              });
    return std::nullopt;
}

}  // namespace korvel::plant

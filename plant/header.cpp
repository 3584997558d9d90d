/*
 * Reads the header line of a plant list: which separator splits it, which field holds each of the
 * six inputs and in what unit, and where Korvel's own output columns stand. HeaderSeparator or
 * TellSeparator choose the separator before the fields are split. ReadHeader then fills a Header
 * with each input's field index and scale. It checks for a bad unit, a repeated input, a
 * semicolon-separated list and missing inputs, and only then looks at Korvel's columns. Its last
 * step sorts the inputs by field index, so a row can be read left to right.
 */
#include "plant/header.h"

#include <algorithm>
#include <utility>

#include "plant/columns.h"
#include "plant/notes.h"

namespace korvel::plant {
namespace {

// A header field split off a line for telling the separator: quotes taken as they come.
std::vector<std::string_view> SplitLine(std::string_view line, char separator) {
    // The fields are views into `line`, which must outlive them. A quote toggles quoting wherever
    // it stands, so a separator between quotes does not split: with ',', "a,b",c gives a,b and c.
    // Only one enclosing pair of quotes is taken off, and quotes inside stay as they are.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    bool quoted = false;
    // Running the loop up to line.size() closes the last field, so an empty line yields one empty
    // field.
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
        // Any recognised name counts, one with a bad unit too, and a repeated name counts each
        // time it appears.
        count += ReadColumnName(field).kind != ColumnName::Kind::Other ? 1U : 0U;
    }
    return count;
}

// Which of the six input columns some fields name, by field.
template <typename Fields>
std::array<bool, 6> Named(const Fields& fields) {
    // As a template it serves both the split views and the header's strings. A repeated name only
    // sets its flag again.
    std::array<bool, 6> named{};
    for (const auto& field : fields) {
        const ColumnName column = ReadColumnName(field);
        if (column.kind != ColumnName::Kind::Other) {
            named[Index(column.field->field)] = true;
        }
    }
    return named;
}

bool All(const std::array<bool, 6>& named) {
    return std::all_of(named.begin(), named.end(), [](bool n) { return n; });
}

// Korvel's own columns in a header: where they begin and how many they are, or the fault
// when only some appear or out of their order. A single one of their names is a column of
// the user's own ("notes", "message"): two or more are Korvel's.
std::optional<std::string> FindKorvelColumns(const std::vector<std::string>& names,
                                             Header& header) {
    // Korvel's names in the order it writes them: the outcome columns, then the working columns,
    // then the notes column.
    std::vector<std::string_view> order(kOutcomeColumns.begin(), kOutcomeColumns.end());
    order.insert(order.end(), kWorkingColumns.begin(), kWorkingColumns.end());
    order.push_back(kNotesColumn);
    auto isKorvels = [&](std::string_view name) {
        return std::find(order.begin(), order.end(), name) != order.end();
    };
    std::string found;
    std::size_t count = 0;
    for (const std::string& name : names) {
        if (isKorvels(name)) {
            found += (count++ > 0 ? ", " : "") + name;
        }
    }
    // The defaults for a list with none of Korvel's columns: korvelAt past the last field, a size
    // of 0, and no field marked.
    header.korvelAt = names.size();
    header.korvelSize = 0;
    header.korvels.assign(names.size(), false);
    // Fewer than two such names are left as the user's own, with no fault.
    if (count < 2) {
        return std::nullopt;
    }
    auto matches = [&](std::size_t from, std::string_view name) {
        return from < names.size() && names[from] == name;
    };
    // Every whole set is Korvel's (a list of an earlier release may hold two, one appended to
    // the other); the first is where the new one goes. Names outside them are the user's.
    for (std::size_t start = 0; start < names.size(); ++start) {
        bool whole = true;
        for (std::size_t k = 0; whole && k < kOutcomeColumns.size(); ++k) {
            whole = matches(start + k, kOutcomeColumns[k]);
        }
        std::size_t length = kOutcomeColumns.size();
        if (whole && matches(start + length, kWorkingColumns[0])) {
            for (std::size_t k = 0; whole && k < kWorkingColumns.size(); ++k) {
                whole = matches(start + length + k, kWorkingColumns[k]);
            }
            length += kWorkingColumns.size();
        }
        if (!whole || !matches(start + length, kNotesColumn)) {
            continue;
        }
        ++length;
        // korvelAt stays at the first set found, while korvelSize adds up every set.
        if (header.korvelSize == 0) {
            header.korvelAt = start;
        }
        header.korvelSize += length;
        std::fill_n(header.korvels.begin() + static_cast<std::ptrdiff_t>(start), length, true);
        start += length - 1;
    }
    if (header.korvelSize > 0) {
        return std::nullopt;
    }
    // Which of them a list Korvel wrote would have, and which of those are not here.
    const bool working =
        std::any_of(kWorkingColumns.begin(), kWorkingColumns.end(), [&](std::string_view name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        });
    // The working columns are expected only when one of their names appears. If every expected
    // name is present, the fault says they are out of order; otherwise it names the ones absent.
    std::string expected;
    std::string missing;
    for (const std::string_view name : order) {
        if (!working && std::find(kWorkingColumns.begin(), kWorkingColumns.end(), name) !=
                            kWorkingColumns.end()) {
            continue;
        }
        expected += (expected.empty() ? "" : ", ") + std::string(name);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    }
    return "the header holds " + std::to_string(count) + " of the columns Korvel writes (" + found +
           "), " +
           (missing.empty() ? "not together in Korvel's order (" + expected + ")"
                            : "without " + missing) +
           ": nothing was written; put them back as Korvel wrote them, or rename the columns of "
           "your own";
}

}  // namespace

std::optional<char> HeaderSeparator(std::string_view line) {
    // Commas are tried first, so a line that names all six inputs either way takes the comma.
    for (const char separator : {',', '\t'}) {
        if (All(Named(SplitLine(line, separator)))) {
            return separator;
        }
    }
    return std::nullopt;
}

bool NamesEveryInput(const std::vector<std::string>& fields) {
    return All(Named(fields));
}

char TellSeparator(std::string_view headerLine) {
    // The separator that finds more input names wins. On a tie, tabs are taken only for a line
    // with tabs and no commas, so a line with neither reads as commas.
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

std::optional<Report> ReadHeader(std::vector<std::string> names, std::size_t line, char separator,
                                 Header& header) {
    // Every input starts out absent, so positions left from an earlier use of the same Header are
    // not kept.
    header.fieldOf.fill(kNoField);
    const std::size_t headerLine = line;
    header.names = std::move(names);
    bool semicolons = false;
    std::optional<std::string> fault;
    for (std::size_t index = 0; index < header.names.size(); ++index) {
        const std::string_view name = header.names[index];
        // This is set again for each name, so after the loop it tells only whether the last name
        // holds a semicolon; the check below uses it only for a header of one field.
        semicolons = name.find(';') != std::string_view::npos;
        const ColumnName column = ReadColumnName(name);
        // After the first fault the remaining names are skipped, so only that one fault is
        // reported.
        if (column.kind == ColumnName::Kind::Other || fault) {
            continue;
        }
        if (column.kind == ColumnName::Kind::BadUnit) {
            fault = column.message;
            continue;
        }
        std::size_t& at = header.fieldOf[Index(column.field->field)];
        if (at != kNoField) {
            // Field numbers are counted from 1: an input found at indices 1 and 4 reads "fields 2
            // and 5".
            fault = "the column " + std::string(column.field->name) +
                    " appears twice in the header (fields " + std::to_string(at + 1) + " and " +
                    std::to_string(index + 1) + ")";
            continue;
        }
        at = index;
        // The unit's scale read from the name is kept for each input, beside its field index.
        header.scaleOf[Index(column.field->field)] = column.scale;
    }
    if (fault) {
        return Report{headerLine, std::move(*fault)};
    }
    // One field holding a semicolon is reported as a semicolon-separated list. This check comes
    // after the column faults and before the missing inputs.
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
        // At most 12 fields are quoted through Shown, followed by "..." when there are more.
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
    // Korvel's columns are looked at only once all six inputs have been found.
    if (std::optional<std::string> korvels = FindKorvelColumns(header.names, header)) {
        return Report{headerLine, std::move(*korvels)};
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        header.inRowOrder[i] = &kFields[i];
    }
    // All six inputs have a field here, so the sort puts them in row order. Their positions are
    // distinct, because a repeated input was refused above.
    std::sort(header.inRowOrder.begin(), header.inRowOrder.end(),
              [&](const FieldRecord* a, const FieldRecord* b) {
                  return header.fieldOf[Index(a->field)] < header.fieldOf[Index(b->field)];
              });
    return std::nullopt;
}

}  // namespace korvel::plant

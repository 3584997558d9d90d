// korvel-calc: the drive pulley calculation of the Korvel window, for one conveyor given on
// the command line or for a whole plant list in CSV. The same source on every system: the
// platform's files and streams are behind cli/io.h.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/working.h"
#include "cli/batch.h"
#include "cli/io.h"
#include "plant/explain.h"
#include "plant/plant_list.h"

namespace {

constexpr int kExitResult = 0;   // a result; with --csv, every row computed
constexpr int kExitMessage = 1;  // a message instead of a result; with --csv, the list written
                                 // but some row not computed (outcome "fault")
constexpr int kExitFailure = 2;  // usage error, bad input, unreadable file, failed write:
                                 // with --csv, nothing written

constexpr std::string_view kProgram = "korvel-calc";

// One line on standard error, in one write: notes come by the thousand from a long list.
// Like a stream's, a failed write to standard error is not reported.
void Say(std::string_view message) {
    korvel::batch::WriteAll(korvel::batch::io::kStandardError,
                            std::string(kProgram) + ": " + std::string(message) + "\n");
}

int Fail(std::string_view message) {
    Say(message);
    return kExitFailure;
}

int Fail(const korvel::batch::BatchError& error) {
    return Fail(korvel::batch::Describe(error));
}

// Standard output is written without a stream's buffer, each write checked, so that a full disk is
// reported, never lost in a stream's buffer.
int WriteStandardOutput(std::string_view text) {
    const int error = korvel::batch::WriteAll(korvel::batch::io::kStandardOutput, text);
    if (error != 0) {
        return Fail(std::string("<stdout>: cannot write: ") + std::strerror(error));
    }
    return kExitResult;
}

// Whether an argument reads as an option rather than as a value: "--csv", "-h". A
// negative number ("-3000", "-.5") does not.
bool LooksLikeOption(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-' &&
           (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z') ||
            (argument[1] >= 'A' && argument[1] <= 'Z'));
}

// The arguments as CLI11 should see them, or the usage error they hold. CLI11 reads
// "--width=" as "--width" and then takes the next argument as its value, and after
// "--width" takes any next argument, "--csv" included; here "--width=" is an empty text,
// given as a separate empty argument, and an option where a value belongs is an error.
//
// "--explain=exact" asks for the exact figures: it is taken here, and CLI11 sees "--explain".
std::optional<std::string> PrepareArguments(const std::vector<std::string>& given,
                                            const std::vector<std::string>& valueOptions,
                                            std::vector<std::string>& prepared, bool& exact) {
    auto takesValue = [&](std::string_view name) {
        for (const std::string& option : valueOptions) {
            if (name == option) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string_view argument = given[i];
        if (argument.starts_with("--explain=")) {
            if (argument != "--explain=exact") {
                return "--explain takes no value or \"exact\", not \"" +
                       std::string(argument.substr(10)) + "\"";
            }
            exact = true;
            prepared.emplace_back("--explain");
            continue;
        }
        if (argument.starts_with("--") && argument.ends_with('=') &&
            takesValue(argument.substr(0, argument.size() - 1))) {
            prepared.emplace_back(argument.substr(0, argument.size() - 1));
            prepared.emplace_back();
            continue;
        }
        if (takesValue(argument) && i + 1 < given.size() && LooksLikeOption(given[i + 1])) {
            return std::string(argument) + " takes a value, and \"" + given[i + 1] +
                   "\" is an option (write " + std::string(argument) + "=" + given[i + 1] +
                   " to mean that text)";
        }
        prepared.emplace_back(argument);
    }
    return std::nullopt;
}

// Whether the parent left standard input closed (io::StartProgram keeps its number taken).
bool standardInputClosed = false;

// Whether an output file's name asks for a workbook: it ends in .xlsx, in any case.
bool NamesWorkbook(std::string_view path) {
    constexpr std::string_view kExtension = ".xlsx";
    return path.size() > kExtension.size() &&
           std::equal(
               kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
               [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

int RunCsvFile(const std::string& path, const std::string& outputPath, const std::string& sheet,
               const korvel::batch::Options& options) {
    if (path.empty()) {
        return Fail("--csv: no file name was given (- reads standard input)");
    }
    const bool standardInput = path == "-";
    if (standardInput && standardInputClosed) {
        return Fail(
            "<stdin>: standard input is closed, so there is no list to read: give the list as "
            "--csv FILE, or through a pipe or < FILE");
    }
    korvel::batch::Stream input{standardInput ? korvel::batch::io::kStandardInput : -1,
                                standardInput ? "<stdin>" : path};
    if (!standardInput) {
        input.fd = korvel::batch::io::OpenForReading(path);
        if (input.fd < 0) {
            return Fail({input.name, 0, std::string("cannot read: ") + std::strerror(errno)});
        }
        input.closeWhenRead = true;
    }
    const bool workbookOut = NamesWorkbook(outputPath);
    const korvel::batch::Outcome outcome = korvel::batch::RunCsv(
        input, {{korvel::batch::io::kStandardOutput, "<stdout>"}, outputPath}, options,
        [&](korvel::plant::NoticeKind, const korvel::batch::BatchError& notice) {
            Say(korvel::batch::Describe(notice));
        },
        {.sheet = sheet, .write = workbookOut});
    if (outcome.error) {
        return Fail(*outcome.error);
    }
    if (!outcome.fromWorkbook && !sheet.empty()) {
        Say(input.name + ": --sheet " + sheet + " is left aside: the list is CSV, not a workbook");
    }
    if (outcome.fromWorkbook && workbookOut) {
        Say(outputPath + ": written from the sheet \"" + outcome.sheet +
            "\" with its cells' values alone: the input's other sheets, formulas, formatting, "
            "merged cells, comments and pictures are not carried over");
    }
    const korvel::plant::Summary& summary = outcome.summary;
    if (summary.notedFields > 0) {
        Say(input.name + ": " + std::to_string(summary.notedFields) +
            (summary.notedFields == 1 ? " field was" : " fields were") +
            " not wholly a number, each read as the number it begins with (--strict refuses "
            "them)");
    }
    if (summary.faultyRows > 0) {
        Say(input.name + ": " + std::to_string(summary.faultyRows) +
            (summary.faultyRows == 1 ? " row" : " rows") +
            " could not be computed: each is written with the outcome fault and its reason");
    }
    Say(input.name + ": " + korvel::plant::SummaryLine(summary));
    return summary.faultyRows > 0 ? kExitMessage : kExitResult;
}

int RunSingle(const korvel::InputTexts& texts, bool explain, bool allNotes,
              korvel::plant::Digits digits) {
    const korvel::Calculation calculation = korvel::Calculate(texts);
    std::string lines;
    for (const korvel::PrintStep& step : korvel::OutcomeOf(calculation).steps) {
        if (step.kind == korvel::StepKind::TextLine) {
            lines += step.text;
            lines += '\n';
        }
    }
    if (explain) {
        lines += '\n';
        lines += korvel::plant::WorkingText(texts, korvel::WorkOut(texts), digits);
    }
    for (const std::string& note :
         korvel::plant::ConveyorNotes(texts, calculation, explain, allNotes)) {
        Say(note);
    }
    if (WriteStandardOutput(lines) != kExitResult) {
        return kExitFailure;
    }
    return calculation.kind == korvel::OutcomeKind::Result ? kExitResult : kExitMessage;
}

}  // namespace

int main(int argc, char** argv) {
    korvel::batch::io::Start start;
    if (!korvel::batch::io::StartProgram(argc, argv, start)) {
        return kExitFailure;
    }
    standardInputClosed = start.standardInputClosed;

    CLI::App app{
        "Drive power, torque and force of a motorised drive pulley (电滚), for one "
        "conveyor or for a plant list in CSV.",
        std::string(kProgram)};
    app.set_version_flag("--version", std::string(kProgram) + " " + KORVEL_VERSION);
    app.footer(
        "Each field is read exactly as the Korvel window reads the text typed into it; a "
        "field left out is an empty field.\n"
        "Exit status: 0 result (or every CSV row computed), 1 a message instead of a result "
        "(or a CSV row not computed), 2 usage error, bad input or failed write (nothing "
        "written).");

    // One option per field, named and described by the field table.
    std::array<std::string, korvel::kFields.size()> texts;
    std::array<CLI::Option*, korvel::kFields.size()> fields{};
    for (const korvel::FieldRecord& field : korvel::kFields) {
        const std::size_t index = korvel::Index(field.field);
        fields[index] =
            app.add_option("--" + std::string(field.name), texts[index],
                           std::string(field.english) + ", " + std::string(field.typedUnit) +
                               " (as typed in the window's " + std::string(field.caption) + ")");
    }
    std::string csvPath;
    std::string outputPath;
    bool strict = false;
    CLI::Option* csv = app.add_option(
        "--csv,--list", csvPath,
        "compute every row of a plant list, CSV or a workbook (.xlsx, told by its content; - "
        "for standard input) and write it with the outcome appended");
    for (CLI::Option* field : fields) {
        csv->excludes(field);
    }
    CLI::Option* output =
        app.add_option("-o,--output", outputPath,
                       "with --csv: write the list to FILE rather than to standard output, through "
                       "a new file beside it that takes its name only when complete (so -o names "
                       "the list itself to update it in place); a FILE ending in .xlsx is written "
                       "as a workbook")
            ->type_name("FILE")
            ->needs(csv);
    std::string sheet;
    app.add_option("--sheet", sheet,
                   "with --csv and a workbook: read the sheet of this name rather than the first")
        ->type_name("NAME")
        ->needs(csv);
    app.add_flag("--strict", strict,
                 "with --csv: a number field that is not wholly a number (such as 1,6) is a "
                 "fault rather than a note: every such field is listed, and nothing is written")
        ->needs(csv);
    bool explain = false;
    app.add_flag("--explain", explain,
                 "after the panel's lines, show the working: the inputs as the calculation "
                 "holds them, the limit check, every step of P, T and F, the drum speed and "
                 "the smallest standard motor output at least P; with --csv, append the "
                 "columns moving_mass_kg_m, length_coefficient, drum_speed_rpm and "
                 "motor_rating_kw. Figures to 7 significant digits; --explain=exact writes "
                 "every digit the calculation holds");

    std::string notes = "warnings";
    app.add_option("--notes", notes,
                   "with --csv: which notes the notes column gives: warnings (the default: a "
                   "figure that may be wrong, such as a field read only in part or a size typed "
                   "in the wrong unit) or all (the info notes too, such as a value converted "
                   "from metres; --explain gives them as well)")
        ->type_name("warnings|all")
        ->check(CLI::IsMember({"warnings", "all"}))
        ->needs(csv);

    if (start.arguments.empty()) {
        korvel::batch::WriteAll(korvel::batch::io::kStandardError, app.help());
        return kExitFailure;
    }
    std::vector<std::string> valueOptions;
    for (const CLI::Option* option : fields) {
        valueOptions.push_back("--" + option->get_single_name());
    }
    valueOptions.push_back("--csv");
    valueOptions.push_back("--list");
    valueOptions.push_back("--sheet");
    valueOptions.push_back("--notes");
    valueOptions.push_back("--output");
    valueOptions.push_back("-o");
    std::vector<std::string> arguments;
    bool exact = false;
    if (const auto usage = PrepareArguments(start.arguments, valueOptions, arguments, exact)) {
        return Fail(*usage);
    }
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        return WriteStandardOutput(app.help());
    } catch (const CLI::CallForVersion& version) {
        return WriteStandardOutput(std::string(version.what()) + "\n");
    } catch (const CLI::ExtrasError&) {
        // In the order given: the exception's own text lists them from the back, as CLI11
        // was handed them.
        const std::vector<std::string> extras = app.remaining();
        std::string message = extras.size() == 1 ? "The following argument was not expected:"
                                                 : "The following arguments were not expected:";
        for (const std::string& extra : extras) {
            message += " " + extra;
        }
        return Fail(message + " (korvel-calc --help lists the options)");
    } catch (const CLI::ParseError& error) {
        return Fail(std::string(error.what()) + " (korvel-calc --help lists the options)");
    }

    const korvel::plant::Digits digits =
        exact ? korvel::plant::Digits::Exact : korvel::plant::Digits::Engineering;
    if (output->count() > 0 && outputPath.empty()) {
        return Fail("--output: no file name was given");
    }
    if (csv->count() > 0) {
        return RunCsvFile(
            csvPath, outputPath, sheet,
            {.strict = strict, .explain = explain, .allNotes = notes == "all", .digits = digits});
    }
    std::array<std::string_view, korvel::kFields.size()> views;
    std::copy(texts.begin(), texts.end(), views.begin());
    return RunSingle(korvel::TextsOf(views), explain, notes == "all", digits);
}

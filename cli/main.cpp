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
#include "cli/sheets.h"
#include "plant/explain.h"
#include "plant/plant_list.h"
#include "plant/sheet.h"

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
    korvel::cli::WriteAll(korvel::cli::io::kStandardError,
                          std::string(kProgram) + ": " + std::string(message) + "\n");
}

int Fail(std::string_view message) {
    Say(message);
    return kExitFailure;
}

int Fail(const korvel::cli::BatchError& error) {
    return Fail(korvel::cli::Describe(error));
}

// Standard output is written without a stream's buffer, each write checked, so that a full disk is
// reported, never lost in a stream's buffer.
int WriteStandardOutput(std::string_view text) {
    const int error = korvel::cli::WriteAll(korvel::cli::io::kStandardOutput, text);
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
            if (argument == "--csv") {
                return "--csv: no list was given (\"" + given[i + 1] +
                       "\" is an option): name the list's file after --csv, or - for standard "
                       "input";
            }
            return std::string(argument) + " takes a value, and \"" + given[i + 1] +
                   "\" is an option (write " + std::string(argument) + "=" + given[i + 1] +
                   " to mean that text)";
        }
        prepared.emplace_back(argument);
    }
    return std::nullopt;
}

// The calculation sheets asked for with --sheets: their file, and the book they gather in.
struct Sheets {
    std::string path;
    korvel::plant::SheetBook book;
};

// Writes the sheets once the outcome they come with is complete; the exit status of a failed
// write, else `status`.
int WriteSheets(const Sheets& sheets, int status) {
    if (const auto error = korvel::cli::WriteWholeFile(sheets.path, sheets.book.Document())) {
        return Fail(*error);
    }
    Say(sheets.path + ": " + std::to_string(sheets.book.size()) + " 页计算书 / " +
        std::to_string(sheets.book.size()) +
        (sheets.book.size() == 1 ? " calculation sheet" : " calculation sheets"));
    return status;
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

// What a list's run tells a caller that reports it on its own, beyond the exit status.
struct ListRun {
    korvel::plant::Summary summary;
    std::string sheet;  // the workbook's sheet that was read; empty for CSV
};

int RunCsvFile(const std::string& path, const std::string& outputPath, const std::string& sheet,
               korvel::cli::Options options, Sheets* sheets, ListRun* ran = nullptr) {
    if (path.empty()) {
        return Fail("--csv: no file name was given (- reads standard input)");
    }
    const bool standardInput = path == "-";
    if (standardInput && standardInputClosed) {
        return Fail(
            "<stdin>: standard input is closed, so there is no list to read: give the list as "
            "--csv FILE, or through a pipe or < FILE");
    }
    if (sheets != nullptr) {
        options.sheets = [sheets](korvel::plant::SheetConveyor conveyor) {
            sheets->book.Add(std::move(conveyor));
        };
    }
    korvel::cli::Stream input{standardInput ? korvel::cli::io::kStandardInput : -1,
                              standardInput ? "<stdin>" : path};
    if (!standardInput) {
        input.fd = korvel::cli::io::OpenForReading(path);
        if (input.fd < 0) {
            return Fail({input.name, 0, std::string("cannot read: ") + std::strerror(errno)});
        }
        input.closeWhenRead = true;
    }
    const bool workbookOut = NamesWorkbook(outputPath);
    const korvel::cli::Outcome outcome = korvel::cli::RunCsv(
        input, {{korvel::cli::io::kStandardOutput, "<stdout>"}, outputPath}, options,
        [&](korvel::plant::NoticeKind, const korvel::cli::BatchError& notice) {
            Say(korvel::cli::Describe(notice));
        },
        {.sheet = sheet, .write = workbookOut});
    if (ran != nullptr) {
        ran->sheet = outcome.sheet;
    }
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
    if (ran != nullptr) {
        ran->summary = summary;
    }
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
    const int status = summary.faultyRows > 0 ? kExitMessage : kExitResult;
    return sheets != nullptr ? WriteSheets(*sheets, status) : status;
}

int RunSingle(const korvel::InputTexts& texts, bool explain, bool allNotes,
              korvel::plant::Digits digits, Sheets* sheets, const std::string& number,
              const std::string& name) {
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
    const int status = calculation.kind == korvel::OutcomeKind::Result ? kExitResult : kExitMessage;
    if (sheets == nullptr) {
        return status;
    }
    sheets->book.Add(korvel::plant::ConveyorOfTexts(texts, number, name));
    return WriteSheets(*sheets, status);
}

// What korvel-calc is and how to use it, for one who starts it from Explorer (Windows).
constexpr std::string_view kAbout =
    "korvel-calc：Korvel 的命令行批量计算工具，计算带式输送机电滚（内装电机的滚筒）的驱动功率、"
    "转矩和圆周驱动力。\n"
    "用法：把 CSV 设备清单拖放到 korvel-calc.exe 上，结果写入清单旁的“<名称>-korvel.csv”；"
    "拖放 .xlsx 工作簿则读取其第一张显示的工作表，结果写入“<名称>-korvel.xlsx”；原清单不变；\n"
    "或在命令提示符中运行，例如：\n"
    "  korvel-calc --csv 设备清单.csv -o 结果.csv\n"
    "  korvel-calc --width 800 --speed 1.6 --diameter 500 --length 50000 --capacity 200 "
    "--lift 5000\n"
    "korvel-calc --help 列出全部选项。\n"
    "\n"
    "korvel-calc: the batch tool of Korvel, which works out the drive power, torque and force "
    "of a belt conveyor's motorised drive pulley.\n"
    "Usage: drop a CSV plant list onto korvel-calc.exe: the results go to "
    "\"<name>-korvel.csv\" beside it; a workbook (.xlsx) is read from its first visible sheet "
    "and the results go to \"<name>-korvel.xlsx\"; the list stays as it is;\n"
    "or run it in a command prompt, for example:\n"
    "  korvel-calc --csv plant-list.csv -o results.csv\n"
    "  korvel-calc --width 800 --speed 1.6 --diameter 500 --length 50000 --capacity 200 "
    "--lift 5000\n"
    "korvel-calc --help lists every option.\n";
constexpr std::string_view kPressAnyKey = "\n按任意键关闭。 Press any key to close.\n";

// The help in Chinese, which comes before CLI11's in English: the options in the same order.
std::string ChineseHelp() {
    struct Line {
        std::string_view option;
        std::string text;
    };
    std::vector<Line> lines;
    constexpr std::array kOptionNames{"--width 文本",  "--speed 文本",    "--diameter 文本",
                                      "--length 文本", "--capacity 文本", "--lift 文本"};
    static_assert(kOptionNames.size() == korvel::kFields.size());
    for (const korvel::FieldRecord& field : korvel::kFields) {
        lines.push_back({kOptionNames[korvel::Index(field.field)],
                         std::string(field.caption) + "，" + std::string(field.typedUnit) +
                             "（如在窗口的“" + std::string(field.caption) + "”栏中输入）"});
    }
    lines.push_back({"--csv, --list 文件",
                     "逐行计算设备清单：CSV 或工作簿（.xlsx，按内容判断；- 为标准输入），"
                     "每行之后附上结果"});
    lines.push_back(
        {"-o, --output 文件",
         "配合 --csv：结果写入该文件而不是标准输出（- 即标准输出；管道、设备直接写入）；"
         "先写入同一文件夹中的新文件，完成后才取代原文件，并保留其所有者和权限"
         "（-o 指定清单本身即原地更新）；以 .xlsx 结尾的文件写成工作簿"});
    lines.push_back({"--sheet 名称", "配合 --csv 和工作簿：读取该名称的工作表，而不是第一张"});
    lines.push_back({"--strict",
                     "配合 --csv：不完全是数字的数值栏（如 1,6）视为错误，逐一列出，"
                     "不写出任何内容"});
    lines.push_back({"--explain[=exact]",
                     "在面板各行之后列出计算过程；配合 --csv 增加计算过程的四列。"
                     "数字取 7 位有效数字，=exact 写出全部位数"});
    lines.push_back({"-h, --help", "显示本帮助并退出"});
    lines.push_back({"--version", "显示版本并退出"});

    std::string text =
        "电滚（内装电机的滚筒）的驱动功率、转矩和圆周驱动力，算一台输送机或一份 CSV 设备清单。\n"
        "用法：korvel-calc [选项]\n\n选项：\n";
    for (const Line& line : lines) {
        // Options are ASCII apart from words such as 文本 and 名称: each of their characters is
        // three bytes and two columns wide.
        const std::size_t width =
            line.option.size() - static_cast<std::size_t>(std::ranges::count_if(
                                     line.option, [](char c) { return (c & 0xF0) == 0xE0; }));
        text += "  " + std::string(line.option) + std::string(width < 22 ? 22 - width : 1, ' ') +
                line.text + "\n";
    }
    text +=
        "\n每个值按 Korvel 窗口读取所输入文字的方式读取；省略的选项即为空栏。\n"
        "退出状态：0 有结果（或清单每行均已计算）；1 给出提示而非结果（或有一行无法计算）；"
        "2 用法错误、输入有误或写入失败（未写出任何内容）。\n"
        "在 Windows 上，可把设备清单拖放到 korvel-calc.exe "
        "上：结果写入清单旁的“<名称>-korvel.csv”，工作簿（.xlsx）则写入“<名称>-korvel.xlsx”。\n"
        "\n";
    return text;
}

// A list dropped on the program in Explorer: worked out into <name>-korvel.csv beside it, or
// <name>-korvel.xlsx for a workbook (never over the list itself; an earlier output of the
// same name is replaced as -o replaces a file), with a summary in Chinese and English.
int RunDropped(const std::string& list) {
    const std::string output = korvel::cli::DroppedOutput(list, korvel::cli::ReadsAsWorkbook(list));
    WriteStandardOutput("设备清单 Plant list: " + list + "\n");
    ListRun ran;
    const int status = RunCsvFile(list, output, "", {}, nullptr, &ran);
    // A workbook may hold several sheets, and nothing in Explorer chooses one.
    const std::string sheetLine =
        ran.sheet.empty() ? std::string() : "工作表 Sheet: " + ran.sheet + "\n";
    if (status == kExitFailure) {
        WriteStandardOutput(
            "\n" + sheetLine +
            "未写出结果（原因见上）。 Nothing was written (the reason is above).\n");
        return status;
    }
    const korvel::plant::Summary& summary = ran.summary;
    const auto n = [](std::size_t count) { return std::to_string(count); };
    // "1 row", "2 rows".
    const auto counted = [](std::size_t count, std::string_view one, std::string_view many) {
        return std::to_string(count) + " " + std::string(count == 1 ? one : many);
    };
    WriteStandardOutput("\n" + sheetLine + "结果已写入 " + output + "\n共 " + n(summary.rows) +
                        " 行：结果 " + n(summary.results) + " 行，限制 " + n(summary.limits) +
                        " 行，参数不全 " + n(summary.incomplete) + " 行，错误 " +
                        n(summary.errors) + " 行，无法计算 " + n(summary.faultyRows) + " 行。\n" +
                        "Written to " + output + "\n" + counted(summary.rows, "row", "rows") +
                        ": " + counted(summary.results, "result", "results") + ", " +
                        counted(summary.limits, "limit message", "limit messages") + ", " +
                        n(summary.incomplete) + " incomplete, " +
                        counted(summary.errors, "error", "errors") + ", " +
                        counted(summary.faultyRows, "fault", "faults") + ".\n");
    return status;
}

int Run(const std::vector<std::string>& given) {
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
        "written).\n"
        "On Windows, a plant list dropped onto korvel-calc.exe is worked out into "
        "<name>-korvel.csv beside it, a workbook (.xlsx) into <name>-korvel.xlsx.");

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
                       "with --csv: write the list to FILE rather than to standard output (- is "
                       "standard output; a FIFO or a device takes it straight), through a new "
                       "file beside it that takes its name, owner and permissions only when "
                       "complete (so -o names the list itself to update it in place); a FILE "
                       "ending in .xlsx is written as a workbook")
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

    // The calculation sheets (计算书): the file, what every sheet carries, and for one
    // conveyor its number and name (a list gives them in its 编号 and 名称 columns).
    std::string sheetsPath;
    std::string project;
    std::string number;
    std::string name;
    std::string margin;
    std::string date;
    std::array<std::string, korvel::plant::kSignatureRoles.size()> people;
    std::array<std::string, korvel::plant::kSignatureRoles.size()> peopleDates;
    CLI::Option* sheetsOption =
        app.add_option("--sheets", sheetsPath,
                       "also write a calculation sheet (计算书, one A4 page, Chinese) for the "
                       "conveyor, or for every row of the --csv list with a result or a limit "
                       "message, to FILE as one HTML file that any browser prints")
            ->type_name("FILE.html");
    std::vector<CLI::Option*> sheetOptions{
        app.add_option("--project", project, "with --sheets: the project (工程名称)"),
        app.add_option("--number", number,
                       "with --sheets, for one conveyor: its number (设备编号)"),
        app.add_option("--name", name, "with --sheets, for one conveyor: its name (设备名称)"),
        app.add_option("--margin", margin,
                       "with --sheets: the margin on P (储备系数, 1 to 3, such as 1.2) for which "
                       "the sheet chooses the smallest IEC 60072-1 motor output; without it the "
                       "sheet leaves the motor open"),
        app.add_option("--date", date, "with --sheets: the sheets' date (default today)")};
    sheetOptions[1]->excludes(csv);
    sheetOptions[2]->excludes(csv);
    constexpr std::array<std::string_view, 3> kPeopleOptions = {"designer", "checker", "approver"};
    for (std::size_t i = 0; i < kPeopleOptions.size(); ++i) {
        const std::string option(kPeopleOptions[i]);
        const std::string role(korvel::plant::kSignatureRoles[i]);
        sheetOptions.push_back(
            app.add_option("--" + option, people[i], "with --sheets: the name in the box " + role));
        sheetOptions.push_back(app.add_option("--" + option + "-date", peopleDates[i],
                                              "with --sheets: the date in the box " + role));
    }
    for (CLI::Option* option : sheetOptions) {
        option->needs(sheetsOption);
    }

    if (given.empty()) {
        korvel::cli::WriteAll(korvel::cli::io::kStandardError, ChineseHelp() + app.help());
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
    valueOptions.push_back("--sheets");
    for (const CLI::Option* option : sheetOptions) {
        valueOptions.push_back("--" + option->get_single_name());
    }
    std::vector<std::string> arguments;
    bool exact = false;
    if (const auto usage = PrepareArguments(given, valueOptions, arguments, exact)) {
        return Fail(*usage);
    }
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        return WriteStandardOutput(ChineseHelp() + app.help());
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
    if (outputPath == "-") {
        outputPath.clear();  // standard output, as --csv - is standard input
    }
    std::optional<Sheets> sheets;
    if (sheetsOption->count() > 0) {
        if (sheetsPath.empty()) {
            return Fail("--sheets: no file name was given");
        }
        korvel::plant::SheetOptions common{.project = project,
                                           .date = date.empty() ? korvel::cli::Today() : date};
        if (!margin.empty() || sheetOptions[3]->count() > 0) {
            korvel::plant::MarginReading reading = korvel::plant::ReadMargin(margin);
            if (!reading.margin) {
                return Fail("--margin: " + reading.fault);
            }
            common.margin = reading.margin;
        }
        for (std::size_t i = 0; i < people.size(); ++i) {
            common.signatures[i] = {people[i], peopleDates[i]};
        }
        sheets.emplace(Sheets{sheetsPath, korvel::plant::SheetBook(std::move(common))});
    }
    Sheets* sheetsWanted = sheets ? &*sheets : nullptr;
    if (csv->count() > 0) {
        return RunCsvFile(
            csvPath, outputPath, sheet,
            {.strict = strict, .explain = explain, .allNotes = notes == "all", .digits = digits},
            sheetsWanted);
    }
    std::array<std::string_view, korvel::kFields.size()> views;
    std::copy(texts.begin(), texts.end(), views.begin());
    return RunSingle(korvel::TextsOf(views), explain, notes == "all", digits, sheetsWanted, number,
                     name);
}

}  // namespace

int main(int argc, char** argv) {
    korvel::cli::io::Start start;
    if (!korvel::cli::io::StartProgram(argc, argv, start)) {
        return kExitFailure;
    }
    standardInputClosed = start.standardInputClosed;
    // Started from Explorer, the program has a console of its own, which closes as soon as
    // it ends: it says what it is, or works out the list dropped on it, and waits for a key
    // so that its words can be read.
    if (!korvel::cli::io::OwnConsole()) {
        return Run(start.arguments);
    }
    int status = kExitFailure;
    if (start.arguments.empty()) {
        WriteStandardOutput(kAbout);
    } else if (start.arguments.size() == 1 && !LooksLikeOption(start.arguments[0])) {
        status = RunDropped(start.arguments[0]);
    } else {
        status = Run(start.arguments);
    }
    WriteStandardOutput(kPressAnyKey);
    korvel::cli::io::WaitForKey();
    return status;
}

// korvel-calc: the drive pulley calculation of the Korvel window, for one conveyor given on
// the command line or for a whole plant list in CSV.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "cli/batch.h"
#include "cli/csv.h"

namespace {

constexpr int kExitResult = 0;
constexpr int kExitMessage = 1;
constexpr int kExitFailure = 2;  // usage error, bad input, unreadable file, failed write

constexpr std::string_view kProgram = "korvel-calc";

// One line on standard error, in one write: notes come by the thousand from a long list.
void Say(std::string_view message) {
    std::cerr << std::string(kProgram) + ": " + std::string(message) + "\n";
}

int Fail(std::string_view message) {
    Say(message);
    return kExitFailure;
}

int Fail(const korvel::batch::BatchError& error) {
    return Fail(korvel::batch::Describe(error));
}

// Standard output is written with write(2), each write checked, so that a full disk is
// reported, never lost in a stream's buffer.
int WriteStandardOutput(std::string_view text) {
    const int error = korvel::csv::WriteAll(STDOUT_FILENO, text);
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
std::optional<std::string> PrepareArguments(int argc, char** argv,
                                            const std::vector<std::string>& valueOptions,
                                            std::vector<std::string>& prepared) {
    auto takesValue = [&](std::string_view name) {
        for (const std::string& option : valueOptions) {
            if (name == option) {
                return true;
            }
        }
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--") && argument.ends_with('=') &&
            takesValue(argument.substr(0, argument.size() - 1))) {
            prepared.emplace_back(argument.substr(0, argument.size() - 1));
            prepared.emplace_back();
            continue;
        }
        if (takesValue(argument) && i + 1 < argc && LooksLikeOption(argv[i + 1])) {
            return std::string(argument) + " takes a value, and \"" + argv[i + 1] +
                   "\" is an option (write " + std::string(argument) + "=" + argv[i + 1] +
                   " to mean that text)";
        }
        prepared.emplace_back(argument);
    }
    return std::nullopt;
}

int RunCsvFile(const std::string& path, bool strict) {
    if (path.empty()) {
        return Fail("--csv: no file name was given (- reads standard input)");
    }
    const bool standardInput = path == "-";
    korvel::batch::Stream input{standardInput ? STDIN_FILENO : -1,
                                standardInput ? "<stdin>" : path};
    if (!standardInput) {
        input.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (input.fd < 0) {
            return Fail({input.name, 0, std::string("cannot read: ") + std::strerror(errno)});
        }
    }
    std::size_t partlyRead = 0;
    const auto error = korvel::batch::RunCsv(input, {STDOUT_FILENO, "<stdout>"}, {.strict = strict},
                                             [&](const korvel::batch::BatchError& note) {
                                                 Say(korvel::batch::Describe(note));
                                                 ++partlyRead;
                                             });
    if (!standardInput) {
        ::close(input.fd);
    }
    if (error) {
        return Fail(*error);
    }
    if (partlyRead > 0) {
        Say(input.name + ": " + std::to_string(partlyRead) +
            (partlyRead == 1 ? " field was" : " fields were") +
            " not wholly a number, each read as the number it begins with (--strict refuses "
            "them)");
    }
    return kExitResult;
}

int RunSingle(const korvel::InputTexts& texts) {
    const korvel::Calculation calculation = korvel::Calculate(texts);
    std::string lines;
    for (const korvel::PrintStep& step : korvel::OutcomeOf(calculation).steps) {
        if (step.kind == korvel::StepKind::TextLine) {
            lines += step.text;
            lines += '\n';
        }
    }
    if (WriteStandardOutput(lines) != kExitResult) {
        return kExitFailure;
    }
    return calculation.kind == korvel::OutcomeKind::Result ? kExitResult : kExitMessage;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that closes the pipe early (`korvel-calc --csv big.csv | head -2`) ends the
    // program quietly, as it ends other Unix filters, whatever the parent left set.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    // A standard stream the parent left closed stays taken, by /dev/null opened for reading
    // only, so that no file this program opens gets its number: a write to a closed
    // standard output then fails as it should, instead of landing in the temporary file.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDONLY) != fd) {
            return kExitFailure;
        }
    }

    CLI::App app{
        "Drive power, torque and force of a motorised drive pulley (电滚), for one "
        "conveyor or for a plant list in CSV.",
        std::string(kProgram)};
    app.set_version_flag("--version", std::string(kProgram) + " " + KORVEL_VERSION);
    app.footer(
        "Each field is read exactly as the Korvel window reads the text typed into it; a "
        "field left out is an empty field.\n"
        "Exit status: 0 result (or every CSV row computed), 1 a message instead of a result, "
        "2 usage error, bad input or failed write.");

    std::string width;
    std::string speed;
    std::string diameter;
    std::string length;
    std::string capacity;
    std::string lift;
    std::string csvPath;
    bool strict = false;
    const std::array fields = {
        app.add_option("--width", width, "belt width, mm (as typed in the window)"),
        app.add_option("--speed", speed, "belt speed, m/s"),
        app.add_option("--diameter", diameter, "drum diameter, mm"),
        app.add_option("--length", length, "horizontal projected length, mm"),
        app.add_option("--capacity", capacity, "conveying capacity, t/h"),
        app.add_option("--lift", lift, "lift height, mm"),
    };
    CLI::Option* csv = app.add_option(
        "--csv", csvPath,
        "compute every row of a CSV plant list (- for standard input) and write it with the "
        "outcome appended");
    for (CLI::Option* field : fields) {
        csv->excludes(field);
    }
    app.add_flag("--strict", strict,
                 "with --csv: a number field that is not wholly a number (such as 1,6) is a "
                 "fault rather than a note")
        ->needs(csv);

    if (argc <= 1) {
        std::cerr << app.help();
        return kExitFailure;
    }
    std::vector<std::string> valueOptions;
    for (const CLI::Option* option : fields) {
        valueOptions.push_back("--" + option->get_single_name());
    }
    valueOptions.push_back("--csv");
    std::vector<std::string> arguments;
    if (const auto usage = PrepareArguments(argc, argv, valueOptions, arguments)) {
        return Fail(*usage);
    }
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        return WriteStandardOutput(app.help());
    } catch (const CLI::CallForVersion& version) {
        return WriteStandardOutput(std::string(version.what()) + "\n");
    } catch (const CLI::ParseError& error) {
        return Fail(std::string(error.what()) + " (korvel-calc --help lists the options)");
    }

    if (csv->count() > 0) {
        return RunCsvFile(csvPath, strict);
    }
    return RunSingle(korvel::InputTexts{.width = width,
                                        .speed = speed,
                                        .diameter = diameter,
                                        .length = length,
                                        .capacity = capacity,
                                        .lift = lift});
}

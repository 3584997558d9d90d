// korvel-calc: the drive pulley calculation of the Korvel window, for one conveyor given on
// the command line or for a whole plant list in CSV.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "calc/calculation.h"
#include "cli/batch.h"

namespace {

constexpr int kExitResult = 0;
constexpr int kExitMessage = 1;
constexpr int kExitFailure = 2;  // usage error, bad input, unreadable file, failed write

constexpr const char* kProgram = "korvel-calc";

// Standard output through write(2), so that a full disk or a closed pipe is seen at once
// and reported, never lost in a stream's buffer.
class StandardOutput : public korvel::batch::OutputSink {
  public:
    bool Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                reason_ = std::strerror(errno);
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    std::string FailureReason() const override { return reason_; }
    std::string Name() const override { return "<stdout>"; }

  private:
    std::string reason_;
};

int Fail(const korvel::batch::BatchError& error) {
    std::cerr << kProgram << ": " << korvel::batch::Describe(error) << '\n';
    return kExitFailure;
}

// The whole of a file or of standard input, read once: the batch checks all of it before
// it writes anything.
bool ReadWhole(int fd, std::string& data, std::string& reason) {
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // One byte more than the file, so that the read that meets its end needs no growth.
    data.resize(regular ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{1} << 16);
    std::size_t size = 0;
    for (;;) {
        if (size == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t got = ::read(fd, data.data() + size, data.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    data.resize(size);
    return true;
}

int RunCsvFile(const std::string& path) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "<stdin>" : path;
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string input;
    std::string reason;
    if (fd < 0) {
        reason = std::strerror(errno);
    }
    const bool read = fd >= 0 && ReadWhole(fd, input, reason);
    if (fd >= 0 && !standardInput) {
        ::close(fd);
    }
    if (!read) {
        return Fail({name, 0, "cannot read: " + reason});
    }
    StandardOutput output;
    if (const auto error = korvel::batch::RunCsv(input, name, output)) {
        return Fail(*error);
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
    StandardOutput output;
    if (!output.Write(lines)) {
        return Fail({output.Name(), 0, "cannot write: " + output.FailureReason()});
    }
    return calculation.kind == korvel::OutcomeKind::Result ? kExitResult : kExitMessage;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe must show as a failed write, not end the program without a word.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{
        "Drive power, torque and force of a motorised drive pulley (电滚), for one "
        "conveyor or for a plant list in CSV.",
        kProgram};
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
    CLI::Option* fields[] = {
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitResult : kExitFailure;
    }

    if (csv->count() > 0) {
        return RunCsvFile(csvPath);
    }
    return RunSingle(korvel::InputTexts{.width = width,
                                        .speed = speed,
                                        .diameter = diameter,
                                        .length = length,
                                        .capacity = capacity,
                                        .lift = lift});
}

// libFuzzer harness for workbooks: any bytes, taken two ways.
//
// - As a file: a zip (or an OLE compound file) read by the workbook reader with zlib, as
//   korvel-calc reads one. It must end in a fault with a message, or hand out UTF-8 CSV text.
// - As the inside of a sheet's <sheetData> (and, after a byte 0, of the shared-strings table),
//   put in a well-formed zip, so that mutations reach the XML and the cells rather than die
//   on a checksum.
//
// Whatever CSV the reader hands out is run as a plant list; when the run succeeds, its output
// is written as a workbook (deflated by zlib and in stored blocks) and read back, which must
// give the same cells again, each row made only as wide as the sheet.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/zlib_codec.h"
#include "fuzz/require.h"
#include "plant/plant_list.h"
#include "plant/records.h"
#include "plant/xlsx_read.h"
#include "plant/xlsx_write.h"
#include "plant/zip.h"

namespace {

using korvel::fuzz::Require;
namespace plant = korvel::plant;

struct Read {
    bool whole = false;
    std::string csv;
    std::string sheet;
};

Read ReadFile(std::string_view file) {
    Read read;
    plant::WorkbookReader reader(file.size(), "",
                                 [&](std::string_view csv) {
                                     read.csv += csv;
                                     return read.csv.size() < (std::size_t{8} << 20);
                                 },
                                 {});
    static const auto inflater = korvel::cli::ZlibInflater();
    read.whole = plant::ReadWorkbook(
        reader,
        [&](std::uint64_t offset, std::size_t size, std::string& bytes, std::string&) {
            bytes = offset < file.size() ? std::string(file.substr(offset, size)) : std::string();
            return true;
        },
        *inflater);
    Require(read.whole || !reader.fault() || !reader.fault()->message.empty(),
            "a fault without a message");
    read.sheet = reader.sheetName();
    if (read.whole) {
        Require(plant::FirstInvalidUtf8(read.csv) == std::string::npos, "CSV that is not UTF-8");
    }
    return read;
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string bytes;
    plant::zip::Writer zip(
        [&](std::string_view piece) {
            bytes += piece;
            return true;
        },
        nullptr);
    for (const auto& [name, content] : parts) {
        zip.Begin(name);
        zip.Write(content);
        zip.End();
    }
    Require(zip.Finish(), "a small zip not written");
    return bytes;
}

constexpr std::string_view kMain =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

std::string SheetWorkbook(std::string_view sheetData, std::string_view strings) {
    return Zip({
        {"xl/workbook.xml",
         "<workbook " + std::string(kMain) +
             R"(><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", "<sst>" + std::string(strings) + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData>" + std::string(sheetData) + "</sheetData></worksheet>"},
    });
}

// A plant-list run on CSV text; false when the list stops (no header, ...).
bool Compute(std::string_view csv, std::string& out, plant::WorkbookWriter* writer,
             const plant::Run** running) {
    plant::Run run({},
                   [&](std::string_view bytes) {
                       if (writer != nullptr) {
                           return writer->Write(bytes);
                       }
                       out += bytes;
                       return true;
                   },
                   {});
    if (running != nullptr) {
        *running = &run;
    }
    return run.Feed(csv) && run.Finish();
}

// The records of a CSV text, each without its empty fields at the end.
std::vector<std::vector<std::string>> Rows(std::string_view csv) {
    plant::Records records;
    records.SetSeparator(',');
    Require(records.Append(csv), "records refused");
    records.End();
    std::vector<std::vector<std::string>> rows;
    while (records.Next()) {
        std::vector<std::string>& row = rows.emplace_back();
        std::string_view field;
        while (records.NextField(field)) {
            row.emplace_back(field);
        }
        while (!row.empty() && row.back().empty()) {
            row.pop_back();
        }
    }
    Require(!records.fault(), "Korvel's own CSV does not parse");
    return rows;
}

void RoundTrip(const Read& read) {
    if (!read.whole) {
        return;
    }
    std::string once;
    if (!Compute(read.csv, once, nullptr, nullptr) || once.starts_with("\xEF\xBB\xBF") ||
        once.find('\t') != std::string::npos) {
        return;  // a list the run refuses, or one whose separator a workbook does not keep
    }
    for (const bool compress : {false, true}) {
        std::string file;
        static const auto compressor = korvel::cli::ZlibCompressor();
        const plant::Run* running = nullptr;
        plant::WorkbookWriter writer(
            [&](std::string_view bytes) {
                file += bytes;
                return true;
            },
            compress ? compressor.get() : nullptr, read.sheet,
            [&] {
                return plant::WorkbookWriter::Layout{',', running->summary().titleRows};
            });
        std::string unused;
        Require(Compute(read.csv, unused, &writer, &running), "the run failed the second time");
        if (!writer.Finish()) {
            Require(writer.fault().has_value(), "the writer failed without a fault");
            return;
        }
        const Read back = ReadFile(file);
        Require(back.whole, "Korvel's workbook does not read back");
        const auto got = Rows(back.csv);
        const auto want = Rows(once);
        if (got != want) {
            std::string detail;
            for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
                if (i >= got.size() || i >= want.size() || got[i] != want[i]) {
                    auto join = [](const std::vector<std::string>& row) {
                        std::string text;
                        for (const std::string& field : row) {
                            text += "[" + field + "]";
                        }
                        return text;
                    };
                    detail = "row " + std::to_string(i + 1) + ": " +
                             (i < got.size() ? join(got[i]) : "none") + " for " +
                             (i < want.size() ? join(want[i]) : "none");
                    break;
                }
            }
            korvel::fuzz::Fail("Korvel's workbook reads back other cells", detail);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (plant::KindOf(bytes) != plant::FileKind::Text) {
        RoundTrip(ReadFile(bytes));
        return 0;
    }
    const std::size_t zero = bytes.find('\0');
    const std::string_view sheet = bytes.substr(0, zero);
    const std::string_view strings =
        zero == std::string_view::npos ? std::string_view() : bytes.substr(zero + 1);
    RoundTrip(ReadFile(SheetWorkbook(sheet, strings)));
    return 0;
}

// A plant list in CSV (UTF-8) to a workbook written by libxlsxwriter, as another program
// would write it: each field that is a number in its shortest form as a number cell, every
// other one as a string; with "shared" the strings go to the shared-strings table, with
// "inline" (libxlsxwriter's constant-memory mode) into the cells themselves.
//
// Usage: xlsxwriter_list shared|inline LIST.csv OUT.xlsx
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "plant/records.h"
#include "plant/xlsx_write.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: xlsxwriter_list shared|inline LIST.csv OUT.xlsx\n", stderr);
        return 2;
    }
    const std::string_view mode = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    lxw_workbook_options options{};
    options.constant_memory = mode == "inline" ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(argv[3], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "清单");
    korvel::plant::Records records;
    records.SetSeparator(
        text.find('\t') != std::string::npos && text.find(',') == std::string::npos ? '\t' : ',');
    records.Append(text);
    records.End();
    lxw_row_t row = 0;
    while (records.Next()) {
        lxw_col_t column = 0;
        std::string_view field;
        while (records.NextField(field)) {
            const std::string value(field);
            if (korvel::plant::IsPlainNumber(value)) {
                worksheet_write_number(sheet, row, column, std::stod(value), nullptr);
            } else if (!value.empty()) {
                worksheet_write_string(sheet, row, column, value.c_str(), nullptr);
            }
            ++column;
        }
        ++row;
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}

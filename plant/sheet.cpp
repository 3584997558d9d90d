/*
 * Renders calculation sheets for the motorised drive pulley of a belt conveyor as printable HTML,
 * one sheet per conveyor. SheetBook::Body makes a fresh SheetWriter for each conveyor. The writer
 * works out the conveyor's stored field texts once, in its constructor, and Write then appends the
 * sheet's sections in a fixed order to one shared output string. Text that a user typed goes
 * through UserHtml, which cleans it, cuts it and escapes it; the sheet's own wording goes through
 * Html. Document wraps Body in a full page with the shared style, while Style exposes that style
 * alone so another page can embed Body. ReadMargin checks a margin text, and FindIdentityColumns
 * picks the number and name columns by their trimmed header names.
 */
#include "plant/sheet.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "calc/numbers.h"
#include "calc/working.h"
#include "plant/explain.h"
#include "plant/notes.h"
#include "plant/plant_list.h"
#include "plant/records.h"

namespace korvel::plant {
namespace {

// The sheet's style: A4 with room for a binding edge, one sheet a page, a Song face as a
// design institute prints; on screen each sheet shows as a sheet of paper. Every rule but the
// page's is under .korvel-sheets, so that a page can print the sheets within itself.
constexpr std::string_view kStyle =
    "@page{size:A4;margin:8mm 10mm 8mm 20mm}\n"
    ".korvel-sheets{color:#000;font:8.5pt/1.25 'Noto Serif CJK SC','Source Han Serif SC',"
    "'SimSun','Songti SC','AR PL UMing CN',serif}\n"
    ".korvel-sheets .sheet{box-sizing:border-box;width:180mm;break-after:page;"
    "page-break-after:always}\n"
    ".korvel-sheets .sheet:last-child{break-after:auto;page-break-after:auto}\n"
    ".korvel-sheets table{width:100%;border-collapse:collapse;table-layout:fixed;"
    "margin:1mm 0}\n"
    ".korvel-sheets th,.korvel-sheets td{border:0.5pt solid #000;padding:0.3mm 1.2mm;"
    "text-align:left;vertical-align:top;font-weight:normal;overflow-wrap:anywhere}\n"
    ".korvel-sheets th{background:#eee}\n"
    ".korvel-sheets .title td.head{text-align:center;font-size:15pt;font-weight:bold;"
    "letter-spacing:0.2em;border:none;padding:0 0 1mm}\n"
    ".korvel-sheets .title small{letter-spacing:0}\n"
    ".korvel-sheets h2{font-size:9.5pt;margin:1.2mm 0 0.3mm}\n"
    ".korvel-sheets p{margin:0.4mm 0}\n"
    ".korvel-sheets small{font-size:7.5pt;color:#333;font-weight:normal}\n"
    ".korvel-sheets .formula{font-family:'DejaVu Sans Mono','Noto Sans Mono CJK SC',"
    "monospace;font-size:8.5pt;margin:0.6mm 0 0.6mm 4mm}\n"
    ".korvel-sheets .num{text-align:right;font-variant-numeric:tabular-nums}\n"
    ".korvel-sheets .sign td{height:7mm}\n"
    ".korvel-sheets .notes{font-size:7pt;line-height:1.25}\n"
    ".korvel-sheets .w8{width:8%}.korvel-sheets .w10{width:10%}.korvel-sheets "
    ".w11{width:11%}.korvel-sheets .w14{width:14%}.korvel-sheets .w17{width:17%}.korvel-sheets "
    ".w18{width:18%}.korvel-sheets .w22{width:22%}.korvel-sheets .w26{width:26%}.korvel-sheets "
    ".w30{width:30%}.korvel-sheets .w34{width:34%}.korvel-sheets .w35{width:35%}.korvel-sheets "
    ".w38{width:38%}\n"
    ".korvel-sheets ul{margin:0.4mm 0;padding-left:5mm}\n"
    "@media screen{.korvel-sheets .sheet{margin:8mm auto;padding:8mm 10mm 8mm 20mm;"
    "width:210mm;min-height:297mm;background:#fff;box-shadow:0 0 3mm #888}}\n";

// The most characters of a user's text a sheet prints (a project, a name): beyond that, "…".
constexpr std::size_t kMostCharacters = 40;

// Escapes only &, <, > and the double quote, one byte at a time. Every other byte passes
// unchanged, UTF-8 sequences included, so the result can stand in element content and in
// double-quoted attributes.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// Text of ours (UTF-8, no markup) as HTML.
std::string Html(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

// A user's text as HTML: bytes that are no UTF-8 as U+FFFD, control characters as blanks,
// cut after kMostCharacters characters.
std::string UserHtml(std::string_view text) {
    // Works through the text in runs. Each pass takes the well-formed prefix up to the first
    // invalid byte and walks it one character at a time. Because the run is well-formed, the lead
    // byte alone gives the length. Example: "ab\xFFc" yields "a" and "b" (2 characters), then
    // U+FFFD for \xFF (3), then "c" (4).
    std::string clean;
    std::size_t characters = 0;
    while (!text.empty() && characters < kMostCharacters) {
        const std::size_t bad = FirstInvalidUtf8(text);
        const std::string_view good = text.substr(0, bad);
        std::size_t i = 0;
        while (i < good.size() && characters < kMostCharacters) {
            const auto byte = static_cast<unsigned char>(good[i]);
            std::size_t length = 1;
            if (byte >= 0xF0) {
                length = 4;
            } else if (byte >= 0xE0) {
                length = 3;
            } else if (byte >= 0xC0) {
                length = 2;
            }
            // Only one-byte characters can fall in this range, so a control character is replaced
            // by exactly one blank and still counts as one character.
            if (byte < 0x20 || byte == 0x7F) {
                clean += ' ';
            } else {
                clean.append(good.substr(i, length));
            }
            i += length;
            ++characters;
        }
        text.remove_prefix(i);
        // The bad byte is next only when the good run was used up. If the limit was reached inside
        // the run, the loop ends here and the unread rest triggers the ellipsis. Exactly one bad
        // byte is replaced per pass.
        if (i == good.size() && bad != std::string_view::npos && characters < kMostCharacters) {
            clean += "\xEF\xBF\xBD";
            ++characters;
            text.remove_prefix(1);
        }
    }
    // Text remains only when the limit cut it. Forty characters print whole; forty-one print forty
    // followed by "…", which does not count toward the limit.
    if (!text.empty()) {
        clean += "…";
    }
    // Escaping comes after the cut, so "&" counts as one character even though it becomes "&amp;".
    return Html(clean);
}

// A whole number of the method (T, F), or what stands in its place when it is none.
std::string Rounded(double value) {
    // When FitsInt32 rejects the value, the Chinese text for "out of range" appears instead of a
    // number.
    return FitsInt32(value) ? Int32ToText(RoundToInt32(value)) : std::string("超出范围");
}

// Appends one HTML element: "<tag>content</tag>".
void Element(std::string& out, std::string_view tag, std::string_view content) {
    // The content goes in as given, so callers must escape it first. Every caller here passes Html
    // output.
    out.append("<").append(tag).append(">").append(content).append("</").append(tag).append(">");
}

// A section heading: the Chinese title, then the English gloss in a smaller face, both escaped.
void Heading(std::string& out, std::string_view chinese, std::string_view english) {
    out += "<h2>" + Html(chinese) + " <small>" + Html(english) + "</small></h2>\n";
}

// Writes one sheet. It holds references to the output, the options and the conveyor, so it must
// not outlive them; Body builds it and uses it within a single expression.
class SheetWriter {
  public:
    SheetWriter(std::string& out, const SheetOptions& options, const SheetConveyor& conveyor)
        : out_(out), options_(options), conveyor_(conveyor) {
        // Views into the conveyor's own strings, so TextsOf reads the stored texts without copying
        // them first.
        std::array<std::string_view, kFields.size()> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = conveyor_.texts[i];
        }
        texts_ = TextsOf(texts);
        // The calculation runs once, here; every section reads working_ and none recomputes it.
        working_ = WorkOut(texts_);
    }

    void Write(std::size_t page, std::size_t pages) {
        out_ += "<section class=\"sheet\">\n";
        Title(page, pages);
        Inputs();
        Limits();
        const Calculation& calculation = working_.calculation;
        // Only a Result outcome carries P, T and F, so the method, steps, results and motor
        // sections appear only then. Any other outcome gets one NoResult section, numbered 三,
        // which is why Notes switches its own number.
        if (calculation.kind == OutcomeKind::Result) {
            Method();
            Steps();
            Results();
            Motor();
        } else {
            NoResult();
        }
        Notes();
        Signatures();
        out_ += "</section>\n";
    }

  private:
    void Title(std::size_t page, std::size_t pages) {
        out_ +=
            "<table class=\"title\"><colgroup><col class=\"w11\"><col class=\"w17\"><col "
            "class=\"w11\"><col class=\"w35\"><col class=\"w8\"><col class=\"w18\"></colgroup>\n";
        out_ +=
            "<tr><td class=\"head\" colspan=\"6\">带式输送机电动滚筒计算书<br><small>Calculation "
            "sheet: motorised drive pulley of a belt conveyor</small></td></tr>\n";
        // Project, date, equipment number and name are user text and go through UserHtml. The page
        // number counts from 1, because Body passes i + 1.
        out_ += "<tr><th>工程名称</th><td colspan=\"3\">" + UserHtml(options_.project) +
                "</td><th>日期</th><td>" + UserHtml(options_.date) + "</td></tr>\n";
        out_ += "<tr><th>设备编号</th><td>" + UserHtml(conveyor_.number) +
                "</td><th>设备名称</th><td>" + UserHtml(conveyor_.name) +
                "</td><th>页次</th><td>第 " + std::to_string(page) + " / " + std::to_string(pages) +
                " 页</td></tr>\n";
        out_ += "</table>\n";
    }

    void Inputs() {
        Heading(out_, "一、输入参数", "Inputs");
        out_ +=
            "<table><colgroup><col class=\"w34\"><col class=\"w8\"><col class=\"w18\"><col "
            "class=\"w10\"><col class=\"w30\"></colgroup>\n"
            "<tr><th>参数</th><th>符号</th><th>数值</th><th>单位</th><th>原文（与数值不同时）"
            "</th></tr>\n";
        // The value column reads "（空）" for an empty text, "超出范围" when the worked value is not
        // finite, and otherwise the number as NumberRead renders it from the text.
        for (const FieldRecord& field : kFields) {
            const std::size_t i = Index(field.field);
            const std::string& text = conveyor_.texts[i];
            const std::string& typed = conveyor_.typed[i];
            std::string value;
            if (text.empty()) {
                value = "（空）";
            } else if (!std::isfinite(working_.inputs.*field.value)) {
                value = "超出范围";
            } else {
                value = NumberRead(text);
            }
            std::string asTyped;
            if (typed != text) {
                asTyped = "“" + Shown(typed) + "” m";  // a metres column, made millimetres
            } else if (!text.empty() && !IsWhollyNumber(text)) {
                asTyped = "“" + Shown(typed) + "”";
            }
            out_ += "<tr><td>" + Html(field.caption) + " <small>" + Html(field.english) +
                    "</small></td><td>" + Html(field.symbol) + "</td><td class=\"num\">" +
                    Html(value) + "</td><td>" + Html(field.typedUnit) + "</td><td>" +
                    Html(asTyped) + "</td></tr>\n";
        }
        out_ += "</table>\n";
    }

    // Exactly one of four statements is written: inputs missing, a rule that refuses this
    // specification, no rule triggered (plus the governing capacity rule when there is one), or
    // inputs out of range.
    void Limits() {
        Heading(out_, "二、限制规则校核", "Limit check (65 rules on B, v, Q)");
        const Calculation& calculation = working_.calculation;
        std::string text;
        if (calculation.kind == OutcomeKind::Missing) {
            text = "有参数为空，未作校核。";
        } else if (calculation.kind == OutcomeKind::Limit) {
            const LimitRule& rule = *calculation.rule;
            text = "第 " + std::to_string(rule.number) + " 条规则（" + RuleTests(rule) +
                   "）不允许此规格，提示“" + LimitMessage(rule) + "”（" + LimitGloss(rule) +
                   "）。不计算功率。";
        } else if (const LimitRule* rule = working_.governingRule) {
            text = "65 条规则均未触发。";
            // Only a governing rule that has a capacity limit adds the comparison of Q against
            // that limit.
            if (rule->HasCapacityLimit()) {
                text += "起控制作用的是第 " + std::to_string(rule->number) + " 条（" +
                        RuleTests(*rule) +
                        "）：输送量 Q = " + SingleToText(working_.inputs.capacity) + " t/h ≤ " +
                        std::to_string(rule->capacityLimit) + " t/h。";
            }
        } else {
            text = "输入数值超出范围，未作校核。";
        }
        Element(out_, "p", Html(text));
        out_ += '\n';
    }

    // Fixed wording and formulas of the method. G and K come with the table rows that supplied
    // them, taken from working_.massBand and working_.lengthBand.
    void Method() {
        const DriveWorking& drive = working_.drive;
        Heading(out_, "三、计算方法", "Method");
        Element(out_, "p",
                Html("按 Korvel 的电动滚筒功率计算方法（窗口、korvel-calc 与网页同一计算）："
                     "各步以双精度计算，仅 P 取单精度，T、F 由该 P 求出后取整。"));
        // The formula block is raw markup (&nbsp; and <br>), so it is appended directly and not
        // passed through Html.
        out_ +=
            "\n<div class=\"formula\">P = (G·3.6·v + Q) · K·0.03·L / 367 + H·Q / 367"
            "&nbsp;&nbsp;kW<br>T = D·P / v · 500 · 0.93&nbsp;&nbsp;N·m<br>"
            "F = P / v · 1000 · 0.93&nbsp;&nbsp;N</div>\n<ul>\n";
        out_ += "<li>G：输送带及托辊的移动质量（kg/m），按带宽查移动质量表，所用一行 " +
                Html(BandText(working_.massBand, "B", "mm")) +
                "，G = " + SingleToText(drive.movingMass) + " kg/m。</li>\n";
        std::string coefficient = "K：长度系数（附加阻力），按长度查长度系数表，所用一行 " +
                                  BandText(working_.lengthBand, "L", "m") +
                                  "，K = " + SingleToText(drive.lengthCoefficient) + "。";
        // When LengthCoefficientRise returns a rise for this L, the note names the row below and
        // the row above together with their K. This shows the reader why this length needs more
        // power than a slightly longer one.
        if (const std::optional<CoefficientRise> rise =
                LengthCoefficientRise(working_.inputs.length)) {
            coefficient += "此行系数高于上一行（" + BandText(rise->below, "L", "m") +
                           "，K = " + SingleToText(rise->below.value) + "），下一行（" +
                           BandText(rise->above, "L", "m") + "）为 " +
                           SingleToText(rise->above.value) +
                           "：原表如此，此长度所需功率高于稍长者。";
        }
        // The coefficient item is built as plain text and escaped once, as a whole.
        out_ += "<li>" + Html(coefficient) + "</li>\n";
        out_ +=
            "<li>0.93：本方法假定的电动滚筒内部传动效率，只用于 T 和 F（P 经此传动损失 7% "
            "后在滚筒表面给出的转矩与圆周力）；P 本身不乘 0.93。</li>\n";
        out_ +=
            "<li>P 是按本方法求得的滚筒所需功率（带动输送带、托辊与物料，克服附加阻力，"
            "提升物料），不是电机额定功率：未含启动、过载及电机损耗的余量，电机见第六节。"
            "</li>\n</ul>\n";
    }

    // Intermediate values are shown to seven significant digits and P in single precision. T and F
    // show the unrounded double, an arrow, then the whole number the result holds, so the rounding
    // step is visible.
    void Steps() {
        const DriveWorking& drive = working_.drive;
        const ConveyorInputs& in = working_.inputs;
        Heading(out_, "四、计算步骤", "Steps, 7 significant digits");
        Element(out_, "p",
                Html("计算取值：B = " + SingleToText(in.width) + " mm，v = " +
                     SingleToText(in.speed) + " m/s，D = " + SingleToText(in.diameter) +
                     " m，L = " + SingleToText(in.length) + " m，Q = " + SingleToText(in.capacity) +
                     " t/h，H = " + SingleToText(in.lift) + " m"));
        out_ +=
            "\n<table><colgroup><col class=\"w22\"><col class=\"w38\"><col class=\"w26\"><col "
            "class=\"w14\"></colgroup>\n";
        // Escapes all four cells; the value cell is right-aligned through the num class.
        auto row = [&](std::string_view name, std::string_view formula, const std::string& value,
                       std::string_view unit) {
            out_ += "<tr><td>" + Html(name) + "</td><td>" + Html(formula) +
                    "</td><td class=\"num\">" + Html(value) + "</td><td>" + Html(unit) +
                    "</td></tr>\n";
        };
        row("载荷 M", "M = G·3.6·v + Q", SevenDigits(drive.load), "t/h");
        row("长度项 N", "N = K·0.03·L / 367", SevenDigits(drive.lengthTerm), "");
        // The product is not stored anywhere; it is recomputed here, in double, from load and
        // lengthTerm.
        row("乘积", "M·N", SevenDigits(drive.load * drive.lengthTerm), "kW");
        row("提升项 Z", "Z = H·Q / 367", SevenDigits(drive.liftTerm), "kW");
        row("功率 P", "P = M·N + Z（取单精度）", SingleToText(drive.power), "kW");
        row("转矩 T", "T = D·P / v · 500 · 0.93",
            SevenDigits(drive.torque) + " → " + Int32ToText(working_.calculation.result.torque),
            "N·m");
        row("圆周驱动力 F", "F = P / v · 1000 · 0.93",
            SevenDigits(drive.force) + " → " + Int32ToText(working_.calculation.result.force), "N");
        // drumSpeed is empty when D = 0; the cell then says so instead of showing a number.
        row("滚筒转速 n", "n = 60·v / (π·D)",
            working_.drumSpeed ? SevenDigits(*working_.drumSpeed) : std::string("D = 0，无"),
            "r/min");
        out_ += "</table>\n";
    }

    void Results() {
        const DriveResult& result = working_.calculation.result;
        Heading(out_, "五、计算结果", "Results");
        out_ +=
            "<table><tr><th>电滚功率 P</th><th>滚筒转矩 T</th><th>圆周驱动力 F</th>"
            "<th>滚筒转速 n</th></tr>\n<tr><td class=\"num\">" +
            SingleToText(result.power) + " kW</td><td class=\"num\">" + Int32ToText(result.torque) +
            " N·m</td><td class=\"num\">" + Int32ToText(result.force) +
            " N</td><td class=\"num\">" +
            (working_.drumSpeed ? SevenDigits(*working_.drumSpeed) + " r/min" : std::string("—")) +
            "</td></tr>\n</table>\n";
    }

    // With no margin given, only a paragraph leaving the motor to the designer is written. With a
    // margin, P × k is formed in double and passed as float to StandardMotorRating. For example, P
    // = 10 kW and k = 1.2 give P × k = 12 kW.
    void Motor() {
        const ConveyorInputs& in = working_.inputs;
        const float power = working_.calculation.result.power;
        Heading(out_, "六、电机选择", "Motor: IEC 60072-1 rated outputs");
        if (!options_.margin) {
            Element(out_, "p",
                    Html("储备系数：未给定。电机额定功率留待设计人选定：应不小于 P × 储备系数，"
                         "储备系数按启动、过载及电机损耗确定。本计算书不选电机。"));
            out_ += '\n';
            return;
        }
        const double margin = *options_.margin;
        const double needed = static_cast<double>(power) * margin;
        std::string text =
            "储备系数 k = " + SevenDigits(margin) + "；P × k = " + SevenDigits(needed) + " kW。";
        const MotorRating rating = StandardMotorRating(static_cast<float>(needed));
        switch (rating.kind) {
            case RatingKind::Rated: {
                const double output = rating.output;
                // The same T and F formulas as in the steps, with the rated output Pm in place of
                // P. Rounded prints the text for "out of range" when a result does not fit an
                // int32.
                const double torque = static_cast<double>(in.diameter) * output /
                                      static_cast<double>(in.speed) * 500 * 0.93;
                const double force = output / static_cast<double>(in.speed) * 1000 * 0.93;
                text +=
                    "IEC 60072-1 系列中不小于 P × k 的最小额定功率：" +
                    SingleToText(rating.output) + " kW（为 P 的 " +
                    SevenDigits(output / static_cast<double>(power)) +
                    " 倍）。在此功率下：滚筒转矩 T = D·Pm / v · 500 · 0.93 = " + Rounded(torque) +
                    " N·m，圆周驱动力 F = Pm / v · 1000 · 0.93 = " + Rounded(force) + " N。";
                break;
            }
            case RatingKind::BeyondSeries:
                text +=
                    "超出 IEC 60072-1 系列（最大 315 kW）：非单台电动滚筒所能驱动，需另行设计。";
                break;
            // A P of zero or below gives no basis for choosing a motor, so the text points to a
            // separate braking calculation.
            case RatingKind::NoPower:
                text += "P ≤ 0：物料带动输送带（下运），电机不能由 P 选定，需按制动工况另行计算。";
                break;
        }
        Element(out_, "p", Html(text));
        out_ += '\n';
    }

    void NoResult() {
        Heading(out_, "三、计算结果", "Outcome");
        const Calculation& calculation = working_.calculation;
        // A Limit outcome gets a fixed explanation. Any other outcome appends the gloss of its
        // message taken from MessageOf.
        std::string text = "面板提示“" + MessageText(calculation) + "”";
        if (calculation.kind == OutcomeKind::Limit) {
            text += "：此规格超出限制规则，不计算 P、T、F，不选电机。";
        } else {
            text += "（" + std::string(MessageOf(calculation.message).gloss) +
                    "）：不计算 P、T、F，不选电机。";
        }
        Element(out_, "p", Html(text));
        out_ += '\n';
    }

    void Notes() {
        // The number follows the sections already written: 七 after six sections with a result, 四
        // after three without one.
        Heading(out_, working_.calculation.kind == OutcomeKind::Result ? "七、注" : "四、注",
                "Notes, warnings first");
        // With no notes, a single "无。" paragraph takes the place of the list.
        if (conveyor_.notes.empty()) {
            Element(out_, "p", Html("无。"));
            out_ += '\n';
            return;
        }
        out_ += "<ul class=\"notes\">\n";
        for (const std::string& note : conveyor_.notes) {
            out_ += "<li>" + Html(note) + "</li>\n";
        }
        out_ += "</ul>\n";
    }

    // A header row from kSignatureRoles, then a name row and a date row. Each entry in
    // options_.signatures adds one cell to each of those rows, cleaned by UserHtml.
    void Signatures() {
        out_ +=
            "<table class=\"sign\"><colgroup><col class=\"w10\"><col class=\"w30\"><col "
            "class=\"w30\"><col class=\"w30\">"
            "</colgroup>\n<tr><th></th>";
        for (const std::string_view role : kSignatureRoles) {
            out_ += "<th>" + Html(role) + "</th>";
        }
        out_ += "</tr>\n<tr><th>签名</th>";
        for (const Signature& signature : options_.signatures) {
            out_ += "<td>" + UserHtml(signature.name) + "</td>";
        }
        out_ += "</tr>\n<tr><th>日期</th>";
        for (const Signature& signature : options_.signatures) {
            out_ += "<td>" + UserHtml(signature.date) + "</td>";
        }
        out_ += "</tr>\n</table>\n";
    }

    // References, not copies: the writer reads the caller's options and conveyor and appends to
    // the caller's string.
    std::string& out_;
    const SheetOptions& options_;
    const SheetConveyor& conveyor_;
    InputTexts texts_;
    Working working_;
};

// Strips only blanks and tabs, from both ends. For example, " 名称\t" becomes "名称".
std::string_view TrimmedName(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
        name.remove_prefix(1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    return name;
}

// The wanted names are tried in order, so an earlier wanted name wins even when a later one sits
// in an earlier column. Among columns with the same name, the first wins. Example: wanted {"a",
// "b"} against names {"b", "a"} gives 1.
template <std::size_t N>
std::optional<std::size_t> FirstNamed(const std::vector<std::string>& names,
                                      const std::array<std::string_view, N>& wanted) {
    for (const std::string_view want : wanted) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (TrimmedName(names[i]) == want) {
                return i;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

MarginReading ReadMargin(std::string_view text) {
    const LeadingNumber read = ReadLeadingNumber(text);
    // Rejects text in which no number could be read, and text that holds anything beyond the
    // number; both messages quote the text through Shown.
    if (read.length == 0 || !IsWhollyNumber(text)) {
        return {std::nullopt, "储备系数“" + Shown(text) + "”不是数字 / the margin \"" +
                                  Shown(text) + "\" is not a number"};
    }
    // Written as a negated range test, so a NaN fails it too. The message states the range as 1 to
    // 3.
    if (!(read.value >= kLeastMargin && read.value <= kGreatestMargin)) {
        return {std::nullopt,
                "储备系数应在 1 到 3 之间（如 1.2） / the margin must be from 1 to "
                "3 (such as 1.2), not " +
                    NumberRead(text)};
    }
    return {read.value, {}};
}

// The two columns are looked up independently; either one may be absent.
IdentityColumns FindIdentityColumns(const std::vector<std::string>& names) {
    return {FirstNamed(names, kNumberColumns), FirstNamed(names, kNameColumns)};
}

std::string_view SheetBook::Style() {
    return kStyle;
}

// Each conveyor gets its own writer, so its calculation runs when its sheet is written. With no
// conveyors, only the empty wrapper div is returned.
std::string SheetBook::Body() const {
    std::string out = "<div class=\"korvel-sheets\">\n";
    for (std::size_t i = 0; i < conveyors_.size(); ++i) {
        SheetWriter(out, options_, conveyors_[i]).Write(i + 1, conveyors_.size());
    }
    out += "</div>\n";
    return out;
}

// The title adds the project, cleaned and cut, only when a project was given. The page gets a grey
// background on screen and none in print, and the sheet rules follow.
std::string SheetBook::Document() const {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += "计算书";
    if (!options_.project.empty()) {
        out += " " + UserHtml(options_.project);
    }
    out +=
        "</title>\n<style>\nbody{margin:0;background:#ddd}\n@media print{body{background:none}}\n";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n";
    out += Body();
    out += "</body>\n</html>\n";
    return out;
}

// Both typed and texts get the same copy of each field, so Inputs shows no original-text column
// for them unless a text is not wholly a number. The notes come from a fresh Calculate of the same
// texts.
SheetConveyor ConveyorOfTexts(const InputTexts& texts, std::string number, std::string name) {
    SheetConveyor conveyor;
    conveyor.number = std::move(number);
    conveyor.name = std::move(name);
    for (const FieldRecord& field : kFields) {
        conveyor.typed[Index(field.field)] = std::string(texts.*field.text);
        conveyor.texts[Index(field.field)] = std::string(texts.*field.text);
    }
    conveyor.notes = ConveyorNotes(texts, Calculate(texts), false, true);
    return conveyor;
}

}  // namespace korvel::plant
